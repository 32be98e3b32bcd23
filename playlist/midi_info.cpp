#include "playlist/midi_info.h"

#include <algorithm>

#include <QFile>

#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "playlist/log.h"

namespace quorvex::playlist {

namespace {

// Files larger than this are no MIDI files worth reading for a row.
constexpr qint64 kMaxMidiBytes = 64 * 1024 * 1024;

// 1-based position of the first match at or after 1-based position from; 0 when none.
qsizetype Find(const QByteArray& bytes, const QByteArray& what, qsizetype from) {
    if (from < 1) from = 1;
    const qsizetype at = bytes.indexOf(what, from - 1);
    return at < 0 ? 0 : at + 1;
}

// Byte at a 1-based position.
int ByteAt(const QByteArray& bytes, qsizetype pos) {
    return static_cast<unsigned char>(bytes[pos - 1]);
}

// The text of the event at 1-based pos: length byte at pos+2, text from pos+3,
// cut to what the file holds.
QString EventText(const QByteArray& bytes, qsizetype pos) {
    if (pos + 2 > bytes.size()) return {};
    const qsizetype len = ByteAt(bytes, pos + 2);
    const qsizetype start = pos + 2;  // 0-based index of the byte at pos+3
    if (start >= bytes.size()) return {};
    return platform::DecodeText(bytes.mid(start, len));
}

}  // namespace

MidiInfo ParseMidiInfo(const QByteArray& bytes) {
    MidiInfo info;
    const qsizetype p = Find(bytes, QByteArrayLiteral("MThd"), 1);
    if (p == 0 || p + 13 > bytes.size()) return info;  // no header, or cut inside it
    info.format = static_cast<int16_t>(ByteAt(bytes, p + 8) * 256 + ByteAt(bytes, p + 9));
    info.tracks = static_cast<int16_t>(ByteAt(bytes, p + 10) * 256 + ByteAt(bytes, p + 11));
    info.division = static_cast<int16_t>(ByteAt(bytes, p + 12) * 256 + ByteAt(bytes, p + 13));

    const qsizetype t1 = Find(bytes, QByteArrayLiteral("MTrk"), 1);
    if (t1 == 0) return info;  // no track chunk: no events to read
    const qsizetype t2 = Find(bytes, QByteArrayLiteral("MTrk"), t1 + 1);
    const qsizetype text = Find(bytes, QByteArrayLiteral("\xFF\x01"), t1);
    const qsizetype name = Find(bytes, QByteArrayLiteral("\xFF\x03"), t1);
    qsizetype copy = Find(bytes, QByteArrayLiteral("\xFF\x02"), t1);

    qsizetype pos = ((t2 != 0 && text > t2) || name > t2) ? name : text;
    if ((t2 != 0 && pos > t2) || pos == 0) {
        pos = name;
        if (t2 != 0 && pos > t2) pos = 0;
    }
    if (pos != 0) info.title = EventText(bytes, pos);
    if (t2 != 0 && copy > t2) copy = 0;
    if (copy != 0) info.copyright = EventText(bytes, copy);
    return info;
}

MidiInfo ReadMidiInfo(const QString& path) {
    QFile f;
    if (!platform::OpenRegularFile(f, path)) {  // a FIFO named *.mid: nothing
        qCDebug(lcPlaylist, "no MIDI titles from %s", qPrintable(path));
        return {};
    }
    // read(n) reserves n bytes up front: ask for no more than the file holds.
    const QByteArray bytes = f.read(std::min<qint64>(f.size(), kMaxMidiBytes));
    return ParseMidiInfo(bytes);
}

}  // namespace quorvex::playlist
