#include "playlist/row_builder.h"

#include <cstring>

#include "player/record_fields.h"
#include "player/text_functions.h"
#include "playlist/midi_info.h"
#include "playlist/name_template.h"
#include "playlist/playable.h"

namespace quorvex::playlist {

namespace {

// Last four characters of the path occur in text, ignoring case.
bool TailIn(const QString& path, const QString& text) {
    return text.contains(path.right(4), Qt::CaseInsensitive);
}

QString OrPlaceholder(const QString& field, const char* placeholder) {
    return CutAtNul(field).isEmpty() ? QString::fromUtf8(placeholder) : field;
}

}  // namespace

QString FormatPlayTime(int32_t seconds) {
    if (seconds <= 0) return {};
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

PlaylistRow RowBuilder::build(const QString& path, const QByteArray& rawPath) const {
    return build(path, rawPath, options());
}

PlaylistRow RowBuilder::build(const QString& path, const QByteArray& rawPath,
                              const RowOptions& opt) const {
    PlaylistRow row;
    row.cells[kColPath] = path;
    if (!rawPath.isEmpty() && rawPath != path.toUtf8()) row.rawPath = rawPath;
    auto& c = row.cells;

    if (opt.tagMode) {
        const QString filter = QString::fromLatin1(kMediaFilter);
        // The decoder's files: the pattern's first six entries, and the
        // formats it decodes through FFmpeg.
        if (TailIn(path, filter.left(35)) ||
            player::MatchesMediaFilter(QStringLiteral(QUORVEX_CODED_PATTERN), path)) {
            TagInfo tag;
            MpegInfo info;
            std::memset(&tag, 0, sizeof tag);
            std::memset(&info, 0, sizeof info);
            if (reader_) reader_(path, &tag, &info);
            // Fields shown up to their first NUL; only the emptiness test trims.
            c[kColTitle] = OrPlaceholder(ReadField(tag.title, sizeof tag.title), kNoTitle);
            c[kColArtist] = OrPlaceholder(ReadField(tag.artist, sizeof tag.artist), kNoName);
            c[kColAlbum] = OrPlaceholder(ReadField(tag.album, sizeof tag.album), kNoAlbum);
            c[kColTime] = FormatPlayTime(info.value[13]);
        } else if (TailIn(path, QStringLiteral(".mid.rmi"))) {
            const MidiInfo midi = ReadMidiInfo(path);
            c[kColTitle] = OrPlaceholder(midi.title, kNoTitle);
            c[kColArtist] = QString::fromUtf8(kNotMpeg);
            c[kColAlbum] = QString::fromUtf8(kNoAlbum);
            c[kColTime] = QString::fromUtf8(kNoAlbum);
        } else {
            c[kColTitle] = QString::fromUtf8(kNotMpeg);
            c[kColArtist] = QString::fromUtf8(kNotMpeg);
            c[kColAlbum] = QString::fromUtf8(kNoAlbum);
            c[kColTime] = QString::fromUtf8(kNoAlbum);
        }
        return row;
    }

    const QString format = opt.standardFormat.trimmed();
    if (opt.estimateFromName && format.size() >= 2 && FormatHasTagCodes(format)) {
        // Title, artist and album read back out of the file name.
        QString base = FileNameOf(path);
        const int dot = base.lastIndexOf('.');
        if (dot > 0) base.truncate(dot);
        const NameFields f = MatchNameTemplate(format, base);
        if (f.matched) {
            c[kColTitle] = f.title;
            c[kColArtist] = f.artist;
            c[kColAlbum] = f.album;
        } else {
            c[kColTitle] = base;
        }
        return row;
    }
    c[kColTitle] = FolderOf(path);
    c[kColArtist] = FileNameOf(path);
    return row;
}

void AddListRow(const RowBuilder& builder, PlaylistModel& list, const QString& path,
                const QByteArray& rawPath) {
    if (list.full() || !IsRowPath(path) || !IsRowPath(rawPath)) return;
    list.appendRow(builder.build(path, rawPath));
}

}  // namespace quorvex::playlist
