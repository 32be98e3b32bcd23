#include "app/desktop_entry.h"

namespace quorvex::app {

QStringList DesktopMimeTypes() {
    return {
        QStringLiteral("audio/mpeg"),        QStringLiteral("audio/mp2"),
        QStringLiteral("audio/x-wav"),       QStringLiteral("audio/vnd.wave"),
        QStringLiteral("audio/midi"),        QStringLiteral("audio/x-ms-wma"),
        QStringLiteral("audio/x-mpegurl"),   QStringLiteral("audio/flac"),
        QStringLiteral("audio/ogg"),         QStringLiteral("audio/x-vorbis+ogg"),
        QStringLiteral("audio/x-opus+ogg"),  QStringLiteral("audio/mp4"),
        QStringLiteral("audio/aac"),         QStringLiteral("audio/x-ape"),
        QStringLiteral("audio/x-wavpack"),   QStringLiteral("audio/x-aiff"),
        QStringLiteral("audio/x-dsf"),       QStringLiteral("audio/x-dff"),
        QStringLiteral("application/x-cue"),
    };
}

}  // namespace quorvex::app
