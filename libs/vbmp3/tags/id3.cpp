#include "tags/id3.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tags/bytes.h"
#include "tags/file_io.h"
#include "tags/genres.h"
#include "text/text_codec.h"

namespace vbmp3::tags {
namespace {

using text::IsValidUtf8;
using text::LegacyToUtf8;
using text::Trim;
using text::Utf16ToUtf8;

uint32_t SyncSafe(const unsigned char* p) {
    return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 |
           (p[3] & 0x7F);
}
const unsigned char* U(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reverses unsynchronisation: every FF 00 becomes FF.
std::string Resync(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (static_cast<unsigned char>(s[i]) == 0xFF && i + 1 < s.size() && s[i + 1] == 0) ++i;
    }
    return out;
}

// Splits off the first string of the given ID3v2 encoding; returns the rest.
std::string_view TakeString(std::string_view s, int encoding, std::string* out) {
    const bool wide = encoding == 1 || encoding == 2;
    size_t end = s.size(), next = s.size();
    if (wide) {
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            if (s[i] == 0 && s[i + 1] == 0) {
                end = i;
                next = i + 2;
                break;
            }
        }
    } else {
        const size_t z = s.find('\0');
        if (z != std::string_view::npos) end = z, next = z + 1;
    }
    std::string_view text = s.substr(0, end);
    switch (encoding) {
        case 0:
            *out = LegacyToUtf8(text);
            break;
        case 1: {
            bool be = false;  // no byte order mark: little-endian, as most writers
            if (text.size() >= 2 && U(text)[0] == 0xFE && U(text)[1] == 0xFF) be = true;
            if (text.size() >= 2 && ((U(text)[0] == 0xFE && U(text)[1] == 0xFF) ||
                                     (U(text)[0] == 0xFF && U(text)[1] == 0xFE)))
                text.remove_prefix(2);
            *out = Utf16ToUtf8(text, be);
            break;
        }
        case 2:
            *out = Utf16ToUtf8(text, true);
            break;
        default:
            *out = IsValidUtf8(text) ? std::string(text) : LegacyToUtf8(text);
            break;
    }
    return s.substr(next);
}

std::string TextFrame(std::string_view body) {
    if (body.empty()) return {};
    std::string text;
    TakeString(body.substr(1), U(body)[0], &text);
    return Trim(text);
}

// COMM: encoding, language, description, text. Returns false for frames with
// a description that marks player data (iTunNORM and the like).
bool CommentFrame(std::string_view body, std::string* text, bool* plain) {
    if (body.size() < 4) return false;
    const int enc = U(body)[0];
    std::string desc;
    std::string_view rest = TakeString(body.substr(4), enc, &desc);
    TakeString(rest, enc, text);
    *text = Trim(*text);
    *plain = desc.empty();
    return desc.rfind("iTun", 0) != 0;
}

std::string YearOf(const std::string& text) {
    // A recording time "2023-05-01T10:00" gives its year.
    if (text.size() > 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
        (text[4] == '-' || text[4] == 'T'))
        return text.substr(0, 4);
    return text;
}

}  // namespace

TagFields MergeFields(const TagFields& p, const TagFields& s) {
    TagFields m;
    const auto pick = [](const std::string& a, const std::string& b) { return a.empty() ? b : a; };
    m.title = pick(p.title, s.title);
    m.artist = pick(p.artist, s.artist);
    m.album = pick(p.album, s.album);
    m.year = pick(p.year, s.year);
    m.date = p.year.empty() ? s.date : p.date;
    m.comment = pick(p.comment, s.comment);
    const TagFields& g = p.hasGenre ? p : s;
    m.genre = g.genre;
    m.genreText = g.genreText;
    m.hasGenre = g.hasGenre;
    return m;
}

int64_t Id3v2TotalSize(std::string_view h) {
    if (h.size() < 10 || h.substr(0, 3) != "ID3") return 0;
    const unsigned char* p = U(h);
    if (p[3] < 2 || p[3] > 4 || p[4] == 0xFF) return 0;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return 0;
    const bool footer = p[3] == 4 && (p[5] & 0x10);
    return 10 + int64_t(SyncSafe(p + 6)) + (footer ? 10 : 0);
}

void ParseGenre(std::string_view text, TagFields* out) {
    std::string t = Trim(text);
    out->hasGenre = !t.empty();
    out->genre = -1;
    out->genreText.clear();
    if (t.empty()) return;
    std::string number;
    size_t pos = 0;
    if (t[0] == '(') {
        const size_t close = t.find(')');
        if (close != std::string::npos) {
            number = t.substr(1, close - 1);
            pos = close + 1;
        }
    } else {
        const size_t z = t.find('\0');
        std::string first = t.substr(0, z);
        if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
            number = first;
            pos = z == std::string::npos ? t.size() : z + 1;
        }
    }
    std::string name = Trim(t.substr(pos));
    if (const size_t z = name.find('\0'); z != std::string::npos) name.resize(z);
    if (!number.empty() && number.size() <= 3 &&
        number.find_first_not_of("0123456789") == std::string::npos) {
        const int n = std::stoi(number);
        if (n < kGenreCount) {
            out->genre = n;
            out->genreText = name.empty() ? std::string(GenreName(n)) : name;
            if (out->genreText.empty()) out->genreText = number;
            return;
        }
    }
    if (name.empty()) name = t.substr(0, t.find('\0'));
    out->genreText = name;
    out->genre = GenreNumber(name);
}

bool ParseId3v2(std::string_view tag, TagFields* out) {
    const int64_t total = Id3v2TotalSize(tag);
    if (total == 0) return false;
    const unsigned char* h = U(tag);
    const int version = h[3];
    const int flags = h[5];
    if (version == 2 && (flags & 0x40)) return true;  // 2.2 compression: no known scheme
    std::string_view raw =
        tag.substr(10, static_cast<size_t>(std::min<int64_t>(total - 10, tag.size() - 10)));
    std::string body = (flags & 0x80) && version < 4 ? Resync(raw) : std::string(raw);
    std::string_view b(body);
    if (version >= 3 && (flags & 0x40) && b.size() >= 4) {
        const uint32_t ext = version == 3 ? Be32(U(b)) + 4 : SyncSafe(U(b));
        if (ext > b.size()) return true;
        b.remove_prefix(ext);
    }
    const size_t idLen = version == 2 ? 3 : 4;
    const size_t headLen = version == 2 ? 6 : 10;
    std::string comment;
    bool commentPlain = false, haveComment = false;
    std::string tyer, tdrc;
    while (b.size() >= headLen) {
        const std::string_view id = b.substr(0, idLen);
        if (id[0] == 0) break;  // padding
        const unsigned char* p = U(b);
        uint32_t size;
        if (version == 2) {
            size = uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5];
        } else if (version == 3 || (p[4] | p[5] | p[6] | p[7]) & 0x80) {
            size = Be32(p + 4);  // 2.4 writers that ignore sync-safe sizes
        } else {
            size = SyncSafe(p + 4);
        }
        const int fflags = version == 2 ? 0 : p[9];
        b.remove_prefix(headLen);
        std::string_view data = b.substr(0, std::min<size_t>(size, b.size()));
        b.remove_prefix(data.size());
        bool skip = false;
        std::string unsynced;
        if (version == 3) {
            if (fflags & 0xC0) skip = true;  // compressed or encrypted
            if ((fflags & 0x20) && !data.empty()) data.remove_prefix(1);
        } else if (version == 4) {
            if (fflags & 0x0C) skip = true;
            if ((fflags & 0x40) && !data.empty()) data.remove_prefix(1);
            if ((fflags & 0x01) && data.size() >= 4) data.remove_prefix(4);
            if ((fflags & 0x02) || (flags & 0x80)) {
                unsynced = Resync(data);
                data = unsynced;
            }
        }
        if (skip) continue;
        if (id == "TIT2" || id == "TT2") {
            out->title = TextFrame(data);
        } else if (id == "TPE1" || id == "TP1") {
            out->artist = TextFrame(data);
        } else if (id == "TALB" || id == "TAL") {
            out->album = TextFrame(data);
        } else if (id == "TYER" || id == "TYE") {
            tyer = TextFrame(data);
        } else if (id == "TDRC") {
            tdrc = TextFrame(data);
        } else if (id == "TCON" || id == "TCO") {
            if (!data.empty()) {
                const int enc = U(data)[0];
                std::string text;
                if (enc == 0 || enc == 3) {
                    // Keep the NULs of a 2.4 list ("17\0Rock") for ParseGenre.
                    std::string_view r = data.substr(1);
                    while (!r.empty() && r.back() == '\0') r.remove_suffix(1);
                    text = LegacyToUtf8(r);
                } else {
                    TakeString(data.substr(1), enc, &text);
                }
                ParseGenre(text, out);
            }
        } else if (id == "COMM" || id == "COM") {
            std::string text;
            bool plain = false;
            // The first comment without description wins, else the first one.
            if (CommentFrame(data, &text, &plain) && (!haveComment || (plain && !commentPlain))) {
                comment = text;
                commentPlain = plain;
                haveComment = true;
            }
        }
    }
    const std::string& date = !tdrc.empty() ? tdrc : tyer;
    out->year = YearOf(date);
    if (out->year != date) out->date = date;
    out->comment = comment;
    return true;
}

bool ParseId3v1(std::string_view t, TagFields* out) {
    if (t.size() < 128 || t.substr(0, 3) != "TAG") return false;
    const auto field = [&](size_t off, size_t len) {
        std::string_view f = t.substr(off, len);
        f = f.substr(0, std::min(f.find('\0'), f.size()));
        return Trim(LegacyToUtf8(f));
    };
    out->title = field(3, 30);
    out->artist = field(33, 30);
    out->album = field(63, 30);
    out->year = field(93, 4);
    out->comment = field(97, t[125] == 0 && t[126] != 0 ? 28 : 30);
    const int g = U(t)[127];
    out->hasGenre = g != 0xFF;
    out->genre = g == 0xFF ? -1 : g;
    out->genreText = out->hasGenre ? std::string(GenreName(g)) : std::string();
    return true;
}

TailLayout ReadTail(const InputFile& file, int64_t begin, int64_t end) {
    TailLayout t;
    t.audioEnd = end;
    if (end - begin < 128) return t;
    std::string v1 = file.Read(end - 128, 128);
    if (v1.size() == 128 && v1.compare(0, 3, "TAG") == 0) {
        t.id3v1 = true;
        t.id3v1Bytes = v1;
        t.audioEnd = end - 128;
        // Lyrics3 sits right before the ID3v1 tag.
        const int64_t lyricsEnd = t.audioEnd;
        const std::string mark = file.Read(lyricsEnd - 15, 15);
        if (mark.size() == 15 && lyricsEnd - 15 >= begin && mark.compare(6, 9, "LYRICS200") == 0 &&
            mark.find_first_not_of("0123456789", 0) >= 6) {
            const int64_t size = std::stoll(mark.substr(0, 6));
            const int64_t start = lyricsEnd - 15 - size;
            if (start >= begin && file.Read(start, 11) == "LYRICSBEGIN") {
                t.lyrics3 = true;
                t.audioEnd = start;
            }
        } else if (mark.size() == 15 && mark.compare(6, 9, "LYRICSEND") == 0) {
            const int64_t from = std::max(begin, lyricsEnd - 5100 - 20);
            const std::string block = file.Read(from, lyricsEnd - from);
            const size_t pos = block.rfind("LYRICSBEGIN");
            if (pos != std::string::npos) {
                t.lyrics3 = true;
                t.audioEnd = from + static_cast<int64_t>(pos);
            }
        }
    }
    // An APE tag (footer "APETAGEX") may end the stream as well.
    if (t.audioEnd - begin >= 32) {
        const std::string f = file.Read(t.audioEnd - 32, 32);
        if (f.size() == 32 && f.compare(0, 8, "APETAGEX") == 0) {
            const unsigned char* p = U(f);
            const int64_t size =
                int64_t(p[12]) | int64_t(p[13]) << 8 | int64_t(p[14]) << 16 | int64_t(p[15]) << 24;
            const bool header = p[23] & 0x80;
            const int64_t start = t.audioEnd - size - (header ? 32 : 0);
            if (size >= 32 && start >= begin) {
                t.ape = true;
                t.audioEnd = start;
                t.apeItems = start + (header ? 32 : 0);
                t.apeItemsSize = size - 32;
            }
        }
    }
    return t;
}

}  // namespace vbmp3::tags
