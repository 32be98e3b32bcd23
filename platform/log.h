// The logging category "quorvex.platform": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::platform {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Called once at start: debug and info messages of the program's categories
// ("quorvex.<folder>", each folder's log.h) off unless QUORVEX_LOG asks, as
// for the libraries: "debug" or "info" for every folder, a folder's name
// ("settings,playlist") for all of its messages; other words are ignored.
// QT_LOGGING_RULES goes over both.
void SetUpLogging();

}  // namespace quorvex::platform
