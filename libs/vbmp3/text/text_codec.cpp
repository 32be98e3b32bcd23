#include "text/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vbmp3::text {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

void AppendCodePoint(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid,
// complete, shortest-form sequence.
size_t Utf8SeqLen(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// The converters this thread has opened, by direction; iconv_open is costly.
// A pair that cannot be opened is remembered as such.
class Converters {
  public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (const Entry& e : entries_)
            if (e.cd != kNoConverter) iconv_close(e.cd);
    }

    iconv_t Get(const char* to, const char* from) {
        for (const Entry& e : entries_)
            if (e.to == to && e.from == from) return e.cd;
        entries_.push_back({to, from, iconv_open(to, from)});
        return entries_.back().cd;
    }

  private:
    struct Entry {
        std::string to;
        std::string from;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string DecodeCp932Lenient(std::string_view s) {
    std::string out;
    if (!Convert("UTF-8", "CP932", s, &out, OnInvalid::Replace)) return std::string(s);
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SeqLen(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool Convert(const char* to, const char* from, std::string_view in, std::string* out,
             OnInvalid onInvalid) {
    thread_local Converters converters;
    out->clear();
    const iconv_t cd = converters.Get(to, from);
    if (cd == kNoConverter) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out->reserve(in.size() * 3 / 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out->append(buf, sizeof buf - dstLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            if (onInvalid == OnInvalid::Fail) return false;
            // EILSEQ or EINVAL: one '?' for the byte, then on from the next.
            out->push_back('?');
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (r > 0 && onInvalid == OnInvalid::Fail) {
            return false;  // some character had no exact form
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out->append(buf, sizeof buf - dstLeft);
    return true;
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) AppendCodePoint(&out, c);
    return out;
}

std::string LegacyToUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    if (Convert("UTF-8", "CP932", s, &out, OnInvalid::Fail)) return out;
    return Latin1ToUtf8(s);
}

std::string Utf16ToUtf8(std::string_view s, bool bigEndian) {
    std::string out;
    const size_t units = s.size() / 2;
    const auto unit = [&](size_t k) -> uint32_t {
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t k = 0; k < units; ++k) {
        uint32_t c = unit(k);
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            ++k;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendCodePoint(&out, c);
    }
    return out;
}

std::string DecodeLegacyText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        const std::string_view rest = bytes.substr(3);
        return IsValidUtf8(rest) ? std::string(rest) : DecodeCp932Lenient(rest);
    }
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        const char* from = b0 == 0xFF && b1 == 0xFE   ? "UTF-16LE"
                           : b0 == 0xFE && b1 == 0xFF ? "UTF-16BE"
                                                      : nullptr;
        if (from) {
            std::string out;
            if (!Convert("UTF-8", from, bytes.substr(2), &out, OnInvalid::Replace))
                return std::string(bytes.substr(2));
            return out;
        }
    }
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return DecodeCp932Lenient(bytes);
}

bool Utf8ToCp932(std::string_view s, std::string* out) {
    return Convert("CP932", "UTF-8", s, out, OnInvalid::Fail);
}

std::string_view CutUtf8(std::string_view s, size_t maxBytes) {
    size_t end = 0;
    while (end < s.size()) {
        size_t n = Utf8SeqLen(s, end);
        if (n == 0) n = 1;  // a stray byte counts as one character
        if (end + n > maxBytes) break;
        end += n;
    }
    return s.substr(0, end);
}

std::string_view CutCp932(std::string_view s, size_t maxBytes) {
    size_t end = 0;
    while (end < s.size()) {
        const size_t n = IsCp932Lead(static_cast<unsigned char>(s[end])) ? 2 : 1;
        if (end + n > maxBytes || end + n > s.size()) break;
        end += n;
    }
    return s.substr(0, end);
}

void FillField(char* field, size_t width, std::string_view text) {
    const std::string_view cut = CutUtf8(text, width);
    std::memset(field, 0, width);
    std::memcpy(field, cut.data(), cut.size());
}

std::string ReadField(const char* field, size_t width) {
    const size_t len = strnlen(field, width);
    std::string_view s(field, len);
    // A multi-byte character cut off at the end of the field is dropped.
    for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (need > back) s.remove_suffix(back);
        break;
    }
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

std::string Trim(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace vbmp3::text
