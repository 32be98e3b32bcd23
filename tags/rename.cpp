#include "tags/rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "player/text_functions.h"
#include "tags/log.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quorvex::tags {

namespace {

int ByteLength(const QString& s) { return static_cast<int>(QFile::encodeName(s).size()); }

// The longest start of s whose encoding fits in bytes (whole characters only).
QString CutToBytes(const QString& s, int bytes) {
    QString out;
    int used = 0;
    for (int i = 0; i < s.size();) {
        const int len = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QString c = s.mid(i, len);
        const int n = ByteLength(c);
        if (used + n > bytes) break;
        out += c;
        used += n;
        i += len;
    }
    return out;
}

// A name that is only an extension (".mp3") would hide the file.
bool Acceptable(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains('/') && !name.contains(QChar(0)) && name.lastIndexOf('.') != 0;
}

}  // namespace

NameCheck CheckNewName(const QString& text, QString* name) {
    const QString t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(QLatin1String("() ")) || !Acceptable(t)) {
        return NameCheck::Invalid;
    }
    QString out = t;
    if (ByteLength(out) > kMaxNameBytes) {
        const int dot = out.lastIndexOf('.');
        const QString ext = dot > 0 ? out.mid(dot) : QString();
        const QString base = dot > 0 ? out.left(dot) : out;
        const int room = kMaxNameBytes - ByteLength(ext);
        const QString cut = room > 0 ? TrimBlanks(CutToBytes(base, room)) : QString();
        if (cut.isEmpty()) return NameCheck::Invalid;
        out = cut + ext;
        if (!Acceptable(out) || ByteLength(out) > kMaxNameBytes) return NameCheck::Invalid;
    }
    if (name) *name = out;
    return NameCheck::Ok;
}

int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
    // A file system without RENAME_NOREPLACE: link fails when to exists.
    if (link(from, to) != 0) return errno;
    if (unlink(from) != 0) {
        const int e = errno;
        unlink(to);
        return e;
    }
    return 0;
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const int error =
        RenameNoReplace(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
    if (error != 0) {
        qCWarning(lcTags, "cannot rename %s to %s: %s", qPrintable(from), qPrintable(to),
                  std::strerror(error));
    }
    return error == 0;
}

}  // namespace quorvex::tags
