// The entry procedure: ends a second instance silently, ends with a
// message when the decoder library is missing or cannot be loaded (before
// any window), then brings the program up and runs the event loop until
// the shut-down sequence has run (main window closed, SIGTERM or SIGINT).
#pragma once

#include <QStringList>

class QApplication;

namespace quorvex::platform {
class Shell;
}

namespace quorvex::app {

// The message shown when libvbmp3.so is missing.
QString MissingDecoderText();

// arguments: the command line without the program name. Returns the exit
// status (0 for a normal end and for a second instance).
int RunEntryProcedure(QApplication& app, platform::Shell& shell, const QStringList& arguments);

}  // namespace quorvex::app
