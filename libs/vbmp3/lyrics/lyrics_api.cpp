// The lyrics calls of the C API: options, the held lyrics and the lines for
// the audible moment.
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "c_guard.h"
#include "internal.h"
#include "lyrics/lyrics3_reader.h"
#include "lyrics/lyrics_parser.h"
#include "text/text_codec.h"
#include "vbmp3.h"

namespace vbmp3::lyrics {
namespace {

using text::CutUtf8;
using text::DecodeLegacyText;
using text::FillField;

constexpr long kMaxLyricsFileBytes = 4L << 20;
constexpr size_t kInfoBufferBytes = 60000;

struct State {
    std::mutex mutex;
    ParseOptions options;
    bool seekPlay = true;
    bool held = false;
    Lyrics lyrics;
};

State& S() {
    static State s;
    return s;
}

bool ReadWholeFile(const char* path, std::string* out) {
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxLyricsFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->assign(static_cast<size_t>(size), '\0');
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

// The Lyrics3 tag of an MPEG file, or the lyrics in the tag of a file
// decoded through FFmpeg given as one (version 2, the lyrics its LYR field).
std::optional<Lyrics3Tag> TagLyrics(const std::string& path) {
    if (auto tag = ReadLyrics3(path)) return tag;
    Lyrics3Tag t;
    if (!vbmp3::internal::CodedTagLyrics(path, &t.lyr)) return std::nullopt;
    t.version = 2;
    return t;
}

// Holds the parsed text. Without any lyrics line, false and (unless
// `always`) nothing changed.
bool Hold(const std::string& utf8, bool always) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    Lyrics parsed = Parse(utf8, s.options);
    if (!parsed.hasText && !always) return false;
    s.lyrics = std::move(parsed);
    s.held = true;
    return true;
}

// Text up to the first NUL: a file with NULs past that (a binary file, or
// NUL padding) is taken up to there, as the program itself reads it.
std::string UpToNul(const std::string& bytes) {
    size_t n = bytes.find('\0');
    return n == std::string::npos ? bytes : bytes.substr(0, n);
}

}  // namespace
}  // namespace vbmp3::lyrics

using namespace vbmp3::lyrics;

extern "C" {

int32_t vbmp3_setKaraokeUse(int32_t on) {
    return vbmp3::Guard(0, [&] {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().options.karaoke = on != 0;
        return 1;
    });
}

int32_t vbmp3_setNotTagLyricsLine(int32_t keep) {
    return vbmp3::Guard(0, [&] {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().options.keepUntagged = keep != 0;
        return 1;
    });
}

int32_t vbmp3_useAtMarkTag(int32_t on) {
    return vbmp3::Guard(0, [&] {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().options.atMark = on != 0;
        return 1;
    });
}

int32_t vbmp3_setSeekPlay(int32_t on) {
    return vbmp3::Guard(0, [&] {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().seekPlay = on != 0;
        return 1;
    });
}

int32_t vbmp3_clearLyrics(void) {
    return vbmp3::Guard(0, [] {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().held = false;
        S().lyrics = Lyrics();
        return 1;
    });
}

int32_t vbmp3_setLyricsFile(const char* path) {
    return vbmp3::Guard(0, [&] {
        std::string bytes;
        if (!ReadWholeFile(path, &bytes)) return 0;
        std::string text = DecodeLegacyText(bytes);
        return Hold(UpToNul(text), false) ? 1 : 0;
    });
}

int32_t vbmp3_checkTimeTag(void) {
    return vbmp3::Guard(0, [] {
        std::lock_guard<std::mutex> lock(S().mutex);
        return S().held && S().lyrics.timed ? 1 : 0;
    });
}

int32_t vbmp3_readLyrics3Data(void) {
    return vbmp3::Guard(0, [] {
        auto tag = TagLyrics(vbmp3::internal::OpenPath());
        if (!tag) return 0;
        Hold(UpToNul(tag->lyr), true);
        return 1;
    });
}

int32_t vbmp3_getFileLyrics3InfoVB(const char* path, Lyrics3Info* info, char* text, char* buf2,
                                   char* buf3) {
    return vbmp3::Guard(0, [&]() -> int32_t {
        auto tag = TagLyrics(path ? path : "");
        if (!tag) {
            if (text) text[0] = '\0';
            return 0;
        }
        if (info) {
            std::memset(info, 0, sizeof *info);
            if (tag->ind.size() > 0) info->ind1[0] = tag->ind[0];
            if (tag->ind.size() > 1) info->ind2[0] = tag->ind[1];
            FillField(info->inf, sizeof info->inf, tag->inf);
            FillField(info->aut, sizeof info->aut, tag->aut);
            FillField(info->eal, sizeof info->eal, tag->eal);
            FillField(info->ear, sizeof info->ear, tag->ear);
        }
        // Buffers are NUL-terminated (one byte kept for the terminator).
        auto put = [](char* buf, const std::string& s) {
            if (buf) FillField(buf, kInfoBufferBytes, CutUtf8(UpToNul(s), kInfoBufferBytes - 1));
        };
        put(text, tag->lyr);
        put(buf2, tag->ett);
        put(buf3, tag->img);
        return tag->version;
    });
}

namespace {

// The lines of the audible moment into the record (cut at its widths) and,
// when wanted, whole into texts.
int32_t MomentLines(LyricsLines* lines, std::string* texts) {
    std::memset(lines, 0, sizeof *lines);
    lines->reserved[0] = -1;
    return vbmp3::Guard(0, [&]() -> int32_t {
        State& s = S();
        int64_t ms = vbmp3::internal::AudibleMs();
        std::lock_guard<std::mutex> lock(s.mutex);
        lines->reserved[1] = static_cast<int32_t>(s.held ? s.lyrics.lines.size() : 0);
        if (!s.held || !s.lyrics.timed || ms < 0) return 0;
        lines->reserved[2] = static_cast<int32_t>(ms);
        const auto& all = s.lyrics.lines;
        Moment m = At(s.lyrics, ms, s.options.karaoke);
        lines->reserved[0] = m.current;
        auto put = [&](int field, long index) {
            if (index < 0 || index >= static_cast<long>(all.size())) return;
            const std::string& text = all[static_cast<size_t>(index)].text();
            FillField(lines->line[field], sizeof lines->line[field], text);
            if (texts) texts[field] = text;
        };
        long c = m.current;
        put(7, c - 2);
        put(6, c - 1);
        put(5, c);
        put(1, c + 1);
        put(0, c + 2);
        if (c >= 0) {
            lines->reserved[3] = static_cast<int32_t>(all[static_cast<size_t>(c)].ms);
            // The sung part is a prefix of the line; cut it where the line is cut.
            const std::string_view shown = CutUtf8(all[static_cast<size_t>(c)].text(), sizeof lines->line[5]);
            FillField(lines->line[4], sizeof lines->line[4], m.sung.substr(0, shown.size()));
            if (texts) texts[4] = m.sung;
        }
        return 1;
    });
}

}  // namespace

int32_t vbmp3_getLyrics2(LyricsLines* lines) {
    if (!lines) return 0;
    return MomentLines(lines, nullptr);
}

int32_t vbmp3_getLyricsText(LyricsLines* lines, char* texts, int32_t size) {
    if (!lines) return 0;
    std::string whole[8];
    const int32_t result = MomentLines(lines, whole);
    if (texts && size > 0) {
        // Each line and its NUL while they fit; a line that does not is cut
        // on a character boundary and the rest stay empty.
        size_t at = 0;
        const size_t room = static_cast<size_t>(size);
        std::memset(texts, 0, room);
        for (const std::string& line : whole) {
            if (at >= room) break;
            const std::string_view cut = CutUtf8(line, room - at - 1);
            std::memcpy(texts + at, cut.data(), cut.size());
            at += cut.size() + 1;
        }
    }
    return result;
}

}  // extern "C"
