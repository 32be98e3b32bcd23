// The logging category "quorvex.settings": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::settings {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

}  // namespace quorvex::settings
