// The logging category "quorvex.about": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::about {

Q_DECLARE_LOGGING_CATEGORY(lcAbout)

}  // namespace quorvex::about
