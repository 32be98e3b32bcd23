#include "playlist/line_reader.h"

#include <QFile>
#include <QSaveFile>

#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "playlist/log.h"

namespace quorvex::playlist {

bool ForEachLine(const QString& path, const std::function<void(const QByteArray&)>& onLine,
                 qsizetype maxLineBytes) {
    QFile f;
    if (!platform::OpenRegularFile(f, path)) {
        qCWarning(lcPlaylist, "cannot read %s: not a readable regular file", qPrintable(path));
        return false;
    }
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk;
    QByteArray line;
    bool overlong = false;
    bool first = true;
    bool afterCr = false;  // the previous chunk ended in CR: a following LF belongs to it
    auto finish = [&]() {
        if (!overlong) onLine(line);
        line.clear();
        overlong = false;
    };
    while (true) {
        chunk = f.read(kChunk);
        if (chunk.isEmpty()) break;
        qsizetype i = 0;
        if (first) {
            first = false;
            if (chunk.startsWith("\xEF\xBB\xBF")) i = 3;
        }
        const qsizetype n = chunk.size();
        const char* s = chunk.constData();
        if (afterCr && i < n && s[i] == '\n') ++i;
        afterCr = false;
        while (i < n) {
            qsizetype j = i;
            while (j < n && s[j] != '\n' && s[j] != '\r') ++j;
            if (!overlong) {
                if (line.size() + (j - i) > maxLineBytes) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(s + i, j - i);
                }
            }
            if (j == n) break;  // the line goes on in the next chunk
            if (s[j] == '\r') {
                if (j + 1 < n) {
                    if (s[j + 1] == '\n') ++j;
                } else {
                    afterCr = true;
                }
            }
            finish();
            i = j + 1;
        }
    }
    if (!line.isEmpty() || overlong) finish();
    if (f.error() != QFileDevice::NoError) {
        qCWarning(lcPlaylist, "reading %s stopped: %s", qPrintable(path),
                  qPrintable(f.errorString()));
    }
    return true;
}

DecodedLine DecodeLine(const QByteArray& bytes, bool forceUtf8) {
    DecodedLine out;
    if (forceUtf8 || platform::IsValidUtf8(bytes)) {
        out.text = QString::fromUtf8(bytes);
    } else {
        out.text = platform::DecodeText(bytes);
    }
    if (out.text.toUtf8() != bytes) out.raw = bytes;
    return out;
}

bool WriteLines(const QString& path, const std::function<void(QByteArray& out)>& fill) {
    QByteArray out;
    fill(out);
    QSaveFile f(path);
    const auto failed = [&f, &path] {
        qCWarning(lcPlaylist, "cannot write %s: %s", qPrintable(path), qPrintable(f.errorString()));
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) return failed();
    // commit() does not notice a failed write of the last buffered block
    // (a full disk): flush first so a short file never replaces the old one.
    if (f.write(out) != out.size() || !f.flush()) {
        failed();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) return failed();
    qCDebug(lcPlaylist, "wrote %s (%lld bytes)", qPrintable(path),
            static_cast<long long>(out.size()));
    return true;
}

}  // namespace quorvex::playlist
