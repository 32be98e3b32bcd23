// The logging category "quorvex.lyrics": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::lyrics {

Q_DECLARE_LOGGING_CATEGORY(lcLyrics)

}  // namespace quorvex::lyrics
