#include "sound/log.h"

#include "platform/log.h"

namespace quorvex::sound {

QUORVEX_LOGGING_CATEGORY(lcSound, "quorvex.sound")

}  // namespace quorvex::sound
