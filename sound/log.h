// The logging category "quorvex.sound": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::sound {

Q_DECLARE_LOGGING_CATEGORY(lcSound)

}  // namespace quorvex::sound
