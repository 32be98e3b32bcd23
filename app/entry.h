// The entry procedure: ends a second instance silently, ends with a
// message when the decoder library is missing or cannot be loaded (before
// any window), then brings the program up and runs the event loop until
// the shut-down sequence has run (main window closed, SIGTERM or SIGINT).
#pragma once

#include <QStringList>

class QApplication;
class QCoreApplication;
class QLocale;

namespace quorvex::platform {
class Shell;
}

namespace quorvex::app {

// The message shown when libvbmp3.so is missing.
QString MissingDecoderText();

// The language of Qt's own dialogs and buttons: the system's language when
// it is one other than Japanese or the C locale's, else Japanese.
QString QtDialogLanguage(const QLocale& system);
// Installs Qt's translation for QtDialogLanguage(system) from the Qt
// translations folder; false when there is none (the dialogs stay English).
bool InstallQtTranslation(QCoreApplication& app, const QLocale& system);

// arguments: the command line without the program name. Returns the exit
// status (0 for a normal end and for a second instance).
int RunEntryProcedure(QApplication& app, platform::Shell& shell, const QStringList& arguments);

}  // namespace quorvex::app
