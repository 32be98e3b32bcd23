#include "platform/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>

namespace quorvex::platform {

SingleInstance::SingleInstance(const QString& programFolder) {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    path_ = QStringLiteral("%1/quorvex-%2-%3.lock")
                .arg(base)
                .arg(getuid())
                .arg(QString::fromLatin1(key));
    socketPath_ = path_.left(path_.size() - 5) + QStringLiteral(".socket");
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // only a lock whose process is gone is stale
}

bool SingleInstance::tryAcquire() { return lock_->isLocked() || lock_->tryLock(0); }

}  // namespace quorvex::platform
