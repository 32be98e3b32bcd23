#include "playlist/log.h"

namespace quorvex::playlist {

Q_LOGGING_CATEGORY(lcPlaylist, "quorvex.playlist")

}  // namespace quorvex::playlist
