#include "platform/program_folder.h"

#include <QDir>
#include <QFileInfo>

namespace quorvex::platform {

namespace {

QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

}  // namespace

QString ProgramFolder() {
    const QByteArray home = qgetenv("QUORVEX_HOME");
    if (!home.isEmpty()) {
        return WithoutTrailingSlash(QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromLocal8Bit(home))));
    }
    // The running executable; works before (and without) a QCoreApplication.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return WithoutTrailingSlash(QFileInfo(exe.symLinkTarget()).absolutePath());
}

QString ProgramFile(const QString& name) {
    QString folder = ProgramFolder();
    if (!folder.endsWith('/')) folder += '/';
    return folder + name;
}

}  // namespace quorvex::platform
