#include "playlist/log.h"

#include "platform/log.h"

namespace quorvex::playlist {

QUORVEX_LOGGING_CATEGORY(lcPlaylist, "quorvex.playlist")

}  // namespace quorvex::playlist
