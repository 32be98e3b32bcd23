// The logging category "quorvex.mainwindow": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::mainwindow {

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

}  // namespace quorvex::mainwindow
