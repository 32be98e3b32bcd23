#include "player/log.h"

#include "platform/log.h"

namespace quorvex::player {

QUORVEX_LOGGING_CATEGORY(lcPlayer, "quorvex.player")

}  // namespace quorvex::player
