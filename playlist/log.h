// The logging category "quorvex.playlist": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::playlist {

Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)

}  // namespace quorvex::playlist
