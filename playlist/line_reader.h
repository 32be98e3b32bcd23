// Line-by-line reading of list and playlist files with bounded memory.
// Lines end at CR LF, LF or a lone CR. A line longer than the limit is no
// path: it is skipped whole, without being held in memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvex::playlist {

// Far above any path the file system accepts (PATH_MAX is 4096).
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

// Calls onLine for every line of the file, the line end removed. A UTF-8
// byte-order mark at the start is dropped. False when the file cannot be opened
// or is no regular file (a FIFO or a device is never waited on).
bool ForEachLine(const QString& path, const std::function<void(const QByteArray&)>& onLine,
                 qsizetype maxLineBytes = kMaxLineBytes);

// A line's text: UTF-8 when valid (or when forced), else CP932.
struct DecodedLine {
    QString text;
    QByteArray raw;  // the line's bytes when they are not the UTF-8 form of text
};
DecodedLine DecodeLine(const QByteArray& bytes, bool forceUtf8 = false);

// Writes lines (each followed by CR LF) to path through a temporary file
// that replaces it atomically. False on failure; the old file then stays.
bool WriteLines(const QString& path, const std::function<void(QByteArray& out)>& fill);

}  // namespace quorvex::playlist
