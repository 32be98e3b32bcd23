#include "player/log.h"

namespace quorvex::player {

Q_LOGGING_CATEGORY(lcPlayer, "quorvex.player")

}  // namespace quorvex::player
