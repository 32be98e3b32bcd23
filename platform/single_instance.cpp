#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace quorvex::platform {

namespace {

// True when path is a folder (not a link) of ours with mode 0700; a folder
// of ours with a wider mode is narrowed first.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) return false;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

}  // namespace

QString PrivateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir(runtime).exists()
                               ? runtime + QStringLiteral("/quorvex")
                               : QStringLiteral("%1/quorvex-%2").arg(QDir::tempPath()).arg(::getuid());
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateFolder(name)) {
        qWarning("quorvex: %s is not a private folder of this user; running as the only copy",
                 name.constData());
        return {};
    }
    return folder;
}

SingleInstance::SingleInstance(const QString& programFolder) {
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty()) return;
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    path_ = QStringLiteral("%1/%2.lock").arg(folder, QString::fromLatin1(key));
    socketPath_ = QStringLiteral("%1/%2.socket").arg(folder, QString::fromLatin1(key));
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

bool SingleInstance::tryAcquire() {
    if (fd_ >= 0 || path_.isEmpty()) return true;
    const QByteArray name = QFile::encodeName(path_);
    // O_CLOEXEC: a program started from here (help, a file manager) must
    // not keep the lock after we end.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          0600);
    struct stat st;
    int r = -1;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
        do {
            r = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return false;  // held by a live copy
        }
    }
    if (r != 0) {
        // No lock to be had (a full folder, something else under its name):
        // this copy runs, as the only one it knows of.
        if (fd >= 0) ::close(fd);
        qWarning("quorvex: cannot lock %s; running as the only copy", name.constData());
        path_.clear();
        socketPath_.clear();
        return true;
    }
    fd_ = fd;
    return true;
}

}  // namespace quorvex::platform
