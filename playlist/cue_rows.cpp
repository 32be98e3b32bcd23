#include "playlist/cue_rows.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cstring>

#include "platform/cue_sheet.h"
#include "player/text_functions.h"
#include "playlist/playable.h"

namespace quorvex::playlist {

namespace {

QString OrPlaceholder(const QString& text, const char* placeholder) {
    return text.isEmpty() ? QString::fromUtf8(placeholder) : text;
}

// The track's length in seconds: its span, or for a track running to the
// file's end the file's length after its start.
int32_t TrackSeconds(const platform::CueTrack& t, const FileInfoReader& reader) {
    if (t.end > 0) return (t.end - t.start) / 75;
    if (!reader) return 0;
    TagInfo tag;
    MpegInfo info;
    std::memset(&tag, 0, sizeof tag);
    std::memset(&info, 0, sizeof info);
    reader(t.file, &tag, &info);
    return info.value[13] > 0 ? info.value[13] - t.start / 75 : 0;
}

PlaylistRow RowOf(const QString& trackPath, const platform::CueSheet& sheet,
                  const platform::CueTrack& t, const FileInfoReader& reader) {
    PlaylistRow row;
    row.cells[kColPath] = trackPath;
    row.cells[kColTitle] = OrPlaceholder(t.title, kNoTitle);
    row.cells[kColArtist] = OrPlaceholder(t.performer, kNoName);
    row.cells[kColAlbum] = OrPlaceholder(sheet.title, kNoAlbum);
    row.cells[kColTime] = FormatPlayTime(TrackSeconds(t, reader));
    row.plainPath = QFile::encodeName(t.file);
    return row;
}

}  // namespace

std::vector<PlaylistRow> CueSheetRows(const QString& cuePath, const FileInfoReader& reader) {
    std::vector<PlaylistRow> rows;
    const QString path = QDir::cleanPath(QDir().absoluteFilePath(cuePath));
    if (!IsRowPath(path)) return rows;
    const std::optional<platform::CueSheet> sheet = platform::ReadCueSheet(path);
    if (!sheet) return rows;
    for (const platform::CueTrack& t : sheet->tracks)
        rows.push_back(RowOf(platform::CueTrackPath(path, t.number), *sheet, t, reader));
    return rows;
}

PlaylistRow CueTrackRow(const QString& trackPath, const QByteArray& plainPath,
                        const FileInfoReader& reader) {
    platform::CueSheet sheet;
    if (const std::optional<platform::CueTrack> t = platform::ResolveCueTrack(trackPath, &sheet))
        return RowOf(trackPath, sheet, *t, reader);
    PlaylistRow row;
    row.cells[kColPath] = trackPath;
    row.cells[kColTitle] = FolderOf(trackPath);
    row.cells[kColArtist] = FileNameOf(trackPath);
    row.plainPath = plainPath;
    return row;
}

QString CueLineTrackPath(const QByteArray& line, const QString& folder) {
    if (!line.startsWith(kCueLinePrefix)) return {};
    const QByteArray rest = line.mid(static_cast<qsizetype>(std::strlen(kCueLinePrefix)));
    const qsizetype bar = rest.lastIndexOf('|');
    if (bar <= 0) return {};
    QString cue = QString::fromUtf8(rest.left(bar));
    if (cue.startsWith(QLatin1String("file://"))) cue = QUrl(cue).toLocalFile();
    if (cue.isEmpty() || !IsRowPath(cue)) return {};
    if (!cue.startsWith('/')) cue = QDir(folder).absoluteFilePath(cue);
    const QString path = cue + QLatin1Char('?') + QString::fromLatin1(rest.mid(bar + 1)).trimmed();
    return platform::SplitCueTrackPath(path, nullptr, nullptr) ? path : QString();
}

QByteArray RowLines(const PlaylistRow& row) {
    QString cue;
    int number = 0;
    if (!platform::SplitCueTrackPath(row.path(), &cue, &number)) return row.pathBytes() + "\r\n";
    QByteArray plain = row.plainPath;
    if (plain.isEmpty() || !IsRowPath(plain)) plain = row.pathBytes();
    return kCueLinePrefix + cue.toUtf8() + '|' + QByteArray::number(number) + "\r\n" + plain +
           "\r\n";
}

}  // namespace quorvex::playlist
