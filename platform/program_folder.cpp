#include "platform/program_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace quorvex::platform {

namespace {

QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

bool Writable(const QString& folder) {
    return access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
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

QString ProgramFile(const QString& name) { return WithSlash(ProgramFolder()) + name; }

QString UserFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
    return WithoutTrailingSlash(QDir::cleanPath(base + "/quorvex"));
}

QString WritableFolder() {
    const QString program = ProgramFolder();
    if (Writable(program)) return program;
    const QString user = UserFolder();
    QDir().mkpath(user);
    return user;
}

QString WritableFile(const QString& name) { return WithSlash(WritableFolder()) + name; }

QStringList SkinRoots() {
    const QString program = ProgramFolder();
    QStringList roots;
    if (!Writable(program)) roots << WithSlash(UserFolder()) + "skin/";
    roots << WithSlash(program) + "skin/";
    return roots;
}

QString SkinFolderOf(const QString& name) {
    const QStringList roots = SkinRoots();
    for (const QString& root : roots) {
        if (QFileInfo(root + name).isDir()) return root + name + '/';
    }
    return roots.back() + name + '/';
}

}  // namespace quorvex::platform
