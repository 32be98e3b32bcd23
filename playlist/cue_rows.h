// Rows of a cue sheet's tracks: one per track, named by its track path
// (platform/cue_sheet.h), with the sheet's title, performer and album, and
// the span's length. In list and playlist files such a row is written as a
// "#EXTQVCUE:<sheet>|<track>" line before the audio file's plain path, so
// other players play the whole file and this one the track.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "playlist/playlist_model.h"
#include "playlist/row_builder.h"

namespace quorvex::playlist {

inline constexpr char kCueLinePrefix[] = "#EXTQVCUE:";

// The rows of a sheet of an album; none for a disc image or a sheet that
// cannot be read. The last track's length comes from the file's (reader).
std::vector<PlaylistRow> CueSheetRows(const QString& cuePath, const FileInfoReader& reader);

// The row of one track path; `plainPath` is the audio file's path as a list
// file held it (kept for writing back when the sheet is gone). A sheet that
// cannot be read gives a row that keeps both.
PlaylistRow CueTrackRow(const QString& trackPath, const QByteArray& plainPath,
                        const FileInfoReader& reader);

// A "#EXTQVCUE:" line: the track path it names (a relative sheet taken from
// `folder`), or "" when the line is none or malformed.
QString CueLineTrackPath(const QByteArray& line, const QString& folder);

// The lines a row is written as: for a cue track the "#EXTQVCUE:" line and
// the plain path, each ending in CR LF; for any other row its path line.
QByteArray RowLines(const PlaylistRow& row);

}  // namespace quorvex::playlist
