#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quorvex::platform {

bool OpenRegularFile(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return false;
    // O_NONBLOCK: opening a FIFO does not wait for a writer; it has no
    // effect on regular files, and the check below refuses everything else.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool IsRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    QFile file;
    if (!OpenRegularFile(file, path) || file.size() > maxBytes) return std::nullopt;
    QByteArray data;
    // read(n) reserves n bytes up front: ask for what the file holds (a
    // size of 0 may hide more), never for the whole cap at once.
    while (data.size() <= maxBytes) {
        const qint64 rest = std::max<qint64>(file.size() - data.size(), 0) + 4096;
        const QByteArray piece = file.read(std::min<qint64>(rest, maxBytes + 1 - data.size()));
        if (piece.isEmpty()) break;
        data += piece;
    }
    if (file.error() != QFileDevice::NoError || data.size() > maxBytes) return std::nullopt;
    return data;
}

}  // namespace quorvex::platform
