// Cue sheets of albums ripped as one file (or a file per track): the text
// decoded to UTF-8 here (DecodeCueText), checked, then parsed by libcue. A track of such a
// sheet is named by a track path, "<sheet>.cue?<number>"; the decoder
// library plays its span of the audio file.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvex::platform {

// Larger sheets are refused (99 tracks with every text take a few KiB).
inline constexpr int kMaxCueSheetBytes = 256 * 1024;

struct CueTrack {
    int number = 0;     // the TRACK number, 1..99
    QString title;      // the track's TITLE; empty when it has none
    QString performer;  // the track's PERFORMER, else the sheet's
    QString file;       // the audio file, absolute
    int32_t start = 0;  // INDEX 01 in CD frames (1/75 s)
    int32_t end = 0;    // the next track's INDEX 01 in the same file; 0: the file's end
};

struct CueSheet {
    QString title;      // the sheet's TITLE (the album)
    QString performer;  // the sheet's PERFORMER
    std::vector<CueTrack> tracks;
};

enum class CueKind {
    Album,    // audio files: tracks play as spans
    CdImage,  // a disc image (BINARY or MOTOROLA data): the CD drive path
    Refused,  // unreadable, too large, or not a sound cue sheet
};

// The sheet's bytes as text: a UTF-8 or UTF-16 (LE, BE) byte-order mark
// decides, else valid UTF-8; else EUC-JP when uchardet says so and the
// bytes are valid EUC-JP, else CP932 when they are valid CP932, else the
// character set uchardet names (CP1252, ...) when they are valid there;
// else CP932 with U+FFFD for what does not decode.
QString DecodeCueText(const QByteArray& bytes);

// Parses decoded text; relative file names are taken from `folder`. A sheet
// with a TRACK before any FILE, track numbers out of 1..99 or not rising,
// INDEX 01 times that go back within a file, a track without INDEX 01 or
// an overlong line is refused.
std::optional<CueSheet> ParseCueSheet(const QString& text, const QString& folder, CueKind* kind);
// Reads a regular file of at most kMaxCueSheetBytes (a FIFO or device is
// refused without waiting) and parses it.
std::optional<CueSheet> ReadCueSheet(const QString& path, CueKind* kind = nullptr);

// The track path of track `number` of a sheet, and back: true when `path`
// has that form (".cue?" and 1..99 at its end, any letter case).
QString CueTrackPath(const QString& cuePath, int number);
bool SplitCueTrackPath(const QString& path, QString* cuePath, int* number);

// The track a track path names, read from its sheet; nullopt when the path
// is none or the sheet or track cannot be read. `sheet` (may be null)
// receives the whole sheet.
std::optional<CueTrack> ResolveCueTrack(const QString& path, CueSheet* sheet = nullptr);

}  // namespace quorvex::platform
