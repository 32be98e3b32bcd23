// Which names the playlist code treats as playable, and the playable-file
// pattern they are tested against.
#pragma once

#include <QByteArray>
#include <QString>

#include "player/player_state.h"

namespace quorvex::playlist {

// The player's playable-file pattern.
using player::kMediaFilter;

// Longer than four characters (or a base name before a shorter extension)
// and its last four characters occur somewhere
// in the pattern, ignoring case (a substring test on the whole pattern), or
// its extension is one of the pattern's entries (".wv", and the five-letter
// ".flac", ".opus", ".aiff": player::MatchesMediaFilter).
bool IsPlayableByName(const QString& name);

// The folder browser's playlist test: the last three characters, in lower
// case, are "m3u" (also "m3u8" for UTF-8 playlists), or it is a cue sheet.
bool IsPlaylistEntry(const QString& name);

// The drop test: the name ends in ".m3u" exactly (letter case counts), or in
// ".m3u8", or it is a cue sheet.
bool IsDroppedPlaylist(const QString& name);

// A cue sheet's name: ".cue" at its end, any letter case.
bool IsCueSheetName(const QString& name);

// A path that can be a row: it holds no CR, LF or NUL. A row is one line of
// a list file, so a line break would turn it into other rows and markers
// there; a NUL cuts it short for the file system.
bool IsRowPath(const QString& path);
bool IsRowPath(const QByteArray& path);

}  // namespace quorvex::playlist
