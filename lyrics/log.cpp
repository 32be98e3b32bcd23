#include "lyrics/log.h"

#include "platform/log.h"

namespace quorvex::lyrics {

QUORVEX_LOGGING_CATEGORY(lcLyrics, "quorvex.lyrics")

}  // namespace quorvex::lyrics
