// The logging category "quorvex.tags": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::tags {

Q_DECLARE_LOGGING_CATEGORY(lcTags)

}  // namespace quorvex::tags
