// The logging category "quorvex.player": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::player {

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

}  // namespace quorvex::player
