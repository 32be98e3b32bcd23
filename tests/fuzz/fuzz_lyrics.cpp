// The lyrics parser (kra, lrc, txt): a lyrics file through the C API and the
// parser's lines at the moments they carry. The first byte holds the
// options (bit 0 karaoke, bit 1 untagged lines kept, bit 2 at-mark tags).
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "lyrics/lyrics_parser.h"
#include "lyrics_seams.h"
#include "text/text_codec.h"
#include "vbmp3.h"

using namespace quorvex;
using vbmp3::lyrics::Lyrics;

namespace {

void CheckMoment(const Lyrics& lyrics, int64_t ms, bool karaoke) {
    const vbmp3::lyrics::Moment m = vbmp3::lyrics::At(lyrics, ms, karaoke);
    if (m.current < -1 || m.current >= static_cast<int>(lyrics.lines.size()))
        fuzz::Fail("current line out of range");
    if (m.current >= 0) {
        const std::string& text = lyrics.lines[static_cast<size_t>(m.current)].text();
        if (text.compare(0, m.sung.size(), m.sung) != 0) fuzz::Fail("sung part is no prefix");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int flags = data[0];
    vbmp3::lyrics::ParseOptions options;
    options.karaoke = flags & 1;
    options.keepUntagged = flags & 2;
    options.atMark = flags & 4;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The C API: the file as the program hands it over.
    vbmp3_setKaraokeUse(options.karaoke);
    vbmp3_setNotTagLyricsLine(options.keepUntagged);
    vbmp3_useAtMarkTag(options.atMark);
    const std::string path = fuzz::WriteInput("song.lrc", bytes);
    fuzz::SetOpenPath(path);
    vbmp3_clearLyrics();
    if (vbmp3_setLyricsFile(path.c_str())) {
        vbmp3_checkTimeTag();
        LyricsLines lines;
        for (int64_t ms : {int64_t(0), int64_t(1500), int64_t(61000), int64_t(1) << 40}) {
            fuzz::SetAudibleMs(ms);
            vbmp3_getLyrics2(&lines);
        }
    }

    // The parser's result, checked at the times it holds.
    std::string text = vbmp3::text::DecodeLegacyText(bytes);
    text = text.substr(0, text.find('\0'));
    const Lyrics lyrics = vbmp3::lyrics::Parse(text, options);
    int64_t last = INT64_MIN;
    size_t checked = 0;
    for (const vbmp3::lyrics::Line& line : lyrics.lines) {
        if (line.ms < last) fuzz::Fail("lines out of time order");
        last = line.ms;
        size_t offset = 0;
        const std::vector<vbmp3::lyrics::Word>& words = line.words();
        for (size_t k = 0; k < words.size(); ++k) {
            const vbmp3::lyrics::Word& w = words[k];
            if (w.offset < offset || w.offset > line.text().size())
                fuzz::Fail("word offset out of order or past the text");
            offset = w.offset;
            if (checked < 64) {
                CheckMoment(lyrics, line.WordMs(k), options.karaoke);
                ++checked;
            }
        }
        if (checked < 128) {
            CheckMoment(lyrics, line.ms, options.karaoke);
            CheckMoment(lyrics, line.ms - 1, options.karaoke);
            checked += 2;
        }
    }
    return 0;
}
