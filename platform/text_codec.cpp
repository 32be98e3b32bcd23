#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace quorvex::platform {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a
// well-formed, shortest-form, non-surrogate sequence.
int Utf8SequenceLength(const unsigned char* s, int n, int i) {
    const unsigned char c = s[i];
    if (c < 0x80) return 1;
    int len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > n) return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

QString DecodeCp932(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
    std::vector<char> out(static_cast<size_t>(bytes.size()) * 3 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;  // cannot happen with 3x room; stop safely
        // Invalid or truncated sequence: one replacement character per byte.
        static const char kReplacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3) break;
        for (int k = 0; k < 3; ++k) *dst++ = kReplacement[k];
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return QString::fromUtf8(out.data(), static_cast<int>(dst - out.data()));
}

}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        const int len = Utf8SequenceLength(s, n, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

QString DecodeText(const QByteArray& bytes) {
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return DecodeCp932(bytes);
}

QByteArray CutUtf8(const QByteArray& utf8, int maxBytes) {
    if (maxBytes <= 0) return {};
    if (utf8.size() <= maxBytes) return utf8;
    int cut = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.left(cut);
}

QByteArray Utf8Prefix(const QString& text, int maxBytes) {
    return CutUtf8(text.toUtf8(), maxBytes);
}

}  // namespace quorvex::platform
