// The check every .cue sheet passes before libcdio's BIN/CUE driver reads
// it. That driver (libcdio 2.1) places a track by the count of TRACK lines
// and by the first track's number, and reads and writes outside its track
// table when the numbers start above 1, skip, repeat or go backwards, or
// pass 99.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::mci {

// Larger sheets are refused (99 tracks with CD-Text take a few KiB).
inline constexpr size_t kMaxCueSheetBytes = 256 * 1024;
// Longer lines are refused: the driver reads lines in pieces of 4095 bytes,
// so the rest of a long line would be read as a line of its own.
inline constexpr size_t kMaxCueLineBytes = 1024;

// True when the sheet holds tracks numbered 1, 2, 3, ... (at most 99, each
// TRACK line with a number and a mode), no NUL byte and no line of
// kMaxCueLineBytes or more.
bool CueSheetIsSafe(std::string_view text);

// Reads the file (a regular file of at most kMaxCueSheetBytes; a FIFO or
// device is refused without waiting) and checks it.
bool CueFileIsSafe(const std::string& path);

}  // namespace quorvex::mci
