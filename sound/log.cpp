#include "sound/log.h"

namespace quorvex::sound {

Q_LOGGING_CATEGORY(lcSound, "quorvex.sound")

}  // namespace quorvex::sound
