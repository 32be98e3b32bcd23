// Timed lyrics: the parser of lyrics text (kra, lrc, txt and the LYR field of
// Lyrics3) and the lookup of the lines for a moment.
//
// Format rules (one text line at a time; CR, LF or CR LF end a line):
//  - Line time tags at the start of a line: [mm:ss], [mm:ss.x], [mm:ss.xx],
//    [mm:ss.xxx], [mm:ss:xx] (':' or '.' before the fraction; minutes of any
//    length, seconds 0-59; times beyond kMaxTimeMs are kMaxTimeMs). Several tags before one line give that line at
//    each time. Blanks between and after the tags are ignored.
//  - ID tags [ti:...], [ar:...], [al:...], [by:...], [length:...] and any
//    other [letters:...] at the start of a line are metadata, not lyrics;
//    [offset:+/-ms] moves every time earlier by that many milliseconds.
//  - Karaoke word tags inside a line: <mm:ss.xx> (enhanced LRC) anywhere, and
//    [mm:ss:xx] / [mm:ss.xx] after the line's text has begun. Each marks where
//    the following piece of text starts being sung. They are always removed
//    from the text and kept with the line; At ignores them with karaoke off. A line with word
//    tags but no line tag starts at its first word tag. For a line given
//    several line times, the word times move with each copy.
//  - At-mark lines ("@title=...", any line whose first non-blank character is
//    '@'), with at-mark use on, are metadata ("@key=value"), not lyrics.
//  - A line without any time tag: dropped unless untagged lines are kept; a
//    kept one follows the timed line before it in the file (time 0 before
//    the first). A blank untimed line is always dropped; a timed empty line
//    is kept (it blanks the display at its time).
//  - Lines are sorted by time (stable, so equal times keep file order). Lines
//    sharing one time divide the span up to the next time evenly; lines
//    sharing the last time get 5 s each, the very last line lasts to the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vbmp3::lyrics {

struct ParseOptions {
    bool karaoke = true;        // honour word tags (used by At; Parse keeps them always)
    bool keepUntagged = false;  // keep lines without a time tag
    bool atMark = true;         // '@' lines are metadata
};

struct Word {
    int64_t ms;     // when the piece starting at offset begins to be sung
    size_t offset;  // byte offset into the text
};

// A text line as written, with its word tags; shared by every copy of it.
struct Text {
    std::string text;
    std::vector<Word> words;  // ascending offsets; empty without word tags
};

struct Line {
    int64_t ms = 0;         // start after sorting and sharing (see above)
    int64_t wordShift = 0;  // this copy's word times: written time + shift (at least 0)
    std::shared_ptr<const Text> shared;

    const std::string& text() const { return shared->text; }
    const std::vector<Word>& words() const { return shared->words; }
    int64_t WordMs(size_t k) const;
};

// Numbers are read in any length and saturate: times at kMaxTimeMs, the
// offset at +/-kMaxOffsetMs.
constexpr int64_t kMaxTimeMs = int64_t(1) << 50;
constexpr int64_t kMaxOffsetMs = int64_t(1) << 52;

struct Lyrics {
    std::vector<Line> lines;                  // sorted by ms
    bool timed = false;                       // some line or word carried a time tag
    bool hasText = false;                     // some lyrics line (timed or not, kept or not)
    std::map<std::string, std::string> meta;  // ID tags and at-mark lines, lower-case keys
};

// Linear in the input's size, in time and memory (a line given several
// times is held once).
Lyrics Parse(const std::string& utf8, const ParseOptions& options);

// The lines for a moment: index of the current line (-1 before the first)
// and the part of it already sung (empty without word tags or karaoke use).
struct Moment {
    int current = -1;
    std::string sung;
};
Moment At(const Lyrics& lyrics, int64_t ms, bool karaoke);

}  // namespace vbmp3::lyrics
