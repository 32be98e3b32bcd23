// The logging category "quorvex.app": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::app {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

}  // namespace quorvex::app
