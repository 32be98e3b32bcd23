// Where the current track's lyrics come from: a lyrics file (kra, lrc, txt;
// the lyrics folder before the track's folder) or the file's Lyrics3 tag,
// both handed to the decoder library, which parses and times them. The
// outcome goes to LyricsPresent and as "+W" (file) or "+L" (tag) onto the
// file-type label mainLabel(7); untimed text goes to the window's text box.
// UI thread only. Nothing here reports an error: what is missing or
// unreadable is skipped and the search goes on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/decoder.h"
#include "player/main_view.h"
#include "player/player_state.h"
#include "settings/options.h"

namespace quorvex::lyrics {

// The largest lyrics file read for its untimed text (the decoder library
// accepts no bigger file either).
inline constexpr qint64 kMaxLyricsFileBytes = 4 * 1024 * 1024;
// Size of each text buffer of the Lyrics3 call.
inline constexpr int kLyrics3BufferSize = 60000;

// The track's file name up to and including its last dot ("b.c.mp3" gives
// "b.c."); a name without a dot gets one ("song" gives "song.").
QString LyricsBaseName(const QString& trackPath);
// The six candidate paths in search order: for kra, lrc and txt, the lyrics
// folder text followed directly by base name and extension, then the
// track's folder.
QStringList LyricsCandidates(const QString& trackPath, const QString& lyricsDir);
// The type-label caption with its mark: unchanged when the second-to-last
// character is already "+".
QString MarkedTypeLabel(const QString& caption, const QString& mark);
// Lyrics bytes as text, the way the decoder library reads them: UTF-16
// with a byte-order mark; otherwise up to the first NUL byte, UTF-8 (a
// byte-order mark dropped) or else CP932.
QString DecodeLyricsText(const QByteArray& bytes);
// Untimed text of a lyrics file: decoded, cut at the first NUL and trimmed
// of blanks, each line feed made CR LF.
QString UntimedFileText(const QByteArray& bytes);
// The bytes of a regular file of at most kMaxLyricsFileBytes; empty for
// anything else (a folder, a device, a pipe, a bigger file, a read error).
QByteArray ReadLyricsFileBytes(const QString& path);

// What the search reads and writes.
struct SourceContext {
    platform::Decoder& decoder;
    player::PlayerState& state;
    const settings::OptionsWindow& options;  // Check9, LyricsDir
    player::MainView& view;                  // mainLabel(7)
    // The lyrics window's text box Text2.
    std::function<void(const QString& text)> setText2;
};

// The Lyrics3 tag of the open file: true when it holds lyrics.
bool ReadTagLyrics(SourceContext& c);
// The lyrics files: true when the library accepted one.
bool ReadFileLyrics(SourceContext& c);
// LyricsPresent from scratch: the files, and the tag when the type code's
// thousands digit says the file has one (first when Check9 is ticked).
void FindLyrics(SourceContext& c);

}  // namespace quorvex::lyrics
