#include "tags/lyrics_rename.h"

#include <QFileInfo>

#include "player/text_functions.h"
#include "tags/log.h"
#include "tags/rename.h"

namespace quorvex::tags {

namespace {

// "song." for "song.mp3", "song." for "song": the lyrics files' stem.
QString Stem(const QString& trackPath) {
    const QString name = FileNameOf(trackPath);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name + '.' : name.left(dot + 1);
}

}  // namespace

QStringList RenameLyricsBeside(const QString& oldTrack, const QString& newTrack) {
    QStringList failed;
    const QString from = FolderOf(oldTrack) + Stem(oldTrack);
    const QString to = FolderOf(newTrack) + Stem(newTrack);
    if (from == to) return failed;
    for (const char* ext : {"kra", "lrc", "txt"}) {
        const QString source = from + QLatin1String(ext);
        const QFileInfo info(source);
        if (!info.exists() && !info.isSymLink()) continue;
        const QString target = to + QLatin1String(ext);
        if (!RenameNoReplace(source, target)) {
            qCWarning(lcTags, "lyrics file %s not renamed to %s (it exists or cannot be written)",
                      qPrintable(source), qPrintable(target));
            failed << source;
        }
    }
    return failed;
}

}  // namespace quorvex::tags
