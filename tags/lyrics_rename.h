// The lyrics files beside a track (the same base name with .kra, .lrc or
// .txt, as the lyrics display looks for them) follow the track's rename.
#pragma once

#include <QStringList>

namespace quorvex::tags {

// For each lyrics file of oldTrack's base name in its folder, renames it to
// newTrack's base name in newTrack's folder, each in one step and never over
// an existing file (that one stays where it is). The lyrics paths that could
// not follow.
QStringList RenameLyricsBeside(const QString& oldTrack, const QString& newTrack);

}  // namespace quorvex::tags
