#include <QApplication>
#include <QLocale>

#include "app/entry.h"
#include "platform/qt_shell.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quorvex::app::InstallQtTranslation(app, QLocale::system());
    quorvex::platform::QtShell shell;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return quorvex::app::RunEntryProcedure(app, shell, arguments);
}
