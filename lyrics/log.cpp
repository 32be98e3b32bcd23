#include "lyrics/log.h"

namespace quorvex::lyrics {

Q_LOGGING_CATEGORY(lcLyrics, "quorvex.lyrics")

}  // namespace quorvex::lyrics
