// The logging category "quorvex.convert": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::convert {

Q_DECLARE_LOGGING_CATEGORY(lcConvert)

}  // namespace quorvex::convert
