// The logging category "quorvex.platform": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::platform {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Called once at start: debug and info messages of the program's categories
// ("quorvex.<folder>", each folder's log.h) on where QUORVEX_LOG asks, as
// for the libraries: "debug" or "info" for every folder, a folder's name
// ("settings,playlist") for all of its messages; other words are ignored.
// QT_LOGGING_RULES goes over it.
void SetUpLogging();

}  // namespace quorvex::platform

// Defines a folder's category in its log.cpp. Every process (the program,
// tests, tools) starts quiet for what is normal: warnings and worse only,
// debug and info when SetUpLogging or QT_LOGGING_RULES turns them on.
#define QUORVEX_LOGGING_CATEGORY(name, id) Q_LOGGING_CATEGORY(name, id, QtWarningMsg)
