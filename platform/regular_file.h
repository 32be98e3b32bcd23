// Opening files that come from outside (lists, settings, lyrics, MIDI
// files): only a regular file is opened. A FIFO, a device or a socket under
// such a name is refused at once instead of blocking or reading for ever,
// and whole-file reads are bounded.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace quorvex::platform {

// Opens path (links followed) read-only into file when it names a regular
// file. False otherwise, and file stays closed.
bool OpenRegularFile(QFile& file, const QString& path);

// True when path names a regular file (links followed).
bool IsRegularFile(const QString& path);

// The whole of a regular file of at most maxBytes bytes; nullopt when path
// names no regular file, cannot be read, or holds more (a file growing
// while read included).
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

}  // namespace quorvex::platform
