#include "playlist/playable.h"

namespace quorvex::playlist {

bool IsPlayableByName(const QString& name) {
    // Something before the extension: ".mp3" alone is no name, "a.wv" is.
    return (name.size() > 4 || name.lastIndexOf(QChar('.')) > 0) &&
           player::MatchesMediaFilter(QString::fromLatin1(kMediaFilter), name);
}

bool IsPlaylistEntry(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String("m3u")) || lower.endsWith(QLatin1String(".m3u8")) ||
           IsCueSheetName(name);
}

bool IsCueSheetName(const QString& name) {
    return name.size() > 4 && name.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive);
}

bool IsDroppedPlaylist(const QString& name) {
    return name.endsWith(QLatin1String(".m3u")) || name.endsWith(QLatin1String(".m3u8")) ||
           IsCueSheetName(name);
}

bool IsRowPath(const QString& path) {
    return !path.contains(QChar('\n')) && !path.contains(QChar('\r')) && !path.contains(QChar(0));
}

bool IsRowPath(const QByteArray& path) {
    return !path.contains('\n') && !path.contains('\r') && !path.contains('\0');
}

}  // namespace quorvex::playlist
