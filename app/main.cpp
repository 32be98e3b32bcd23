#include <QApplication>
#include <QLocale>

#include "app/display_platform.h"
#include "app/display_scale.h"
#include "app/entry.h"
#include "platform/app_icon.h"
#include "platform/qt_shell.h"

int main(int argc, char** argv) {
    // Under X, shared-memory images make every paint into a region whose
    // flush the server may still be reading wait for it: a round trip per
    // display frame. The windows are small; plain image requests cost less.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    quorvex::app::PreferXWayland();
    quorvex::app::ApplyScaleSetting();
    QApplication app(argc, argv);
    quorvex::app::InstallQtTranslation(app, QLocale::system());
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvex"));
    QApplication::setWindowIcon(quorvex::platform::ApplicationIcon());
    quorvex::platform::QtShell shell;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return quorvex::app::RunEntryProcedure(app, shell, arguments);
}
