#include "lyrics/lyrics3_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "text/text_codec.h"

namespace vbmp3::lyrics {
namespace {

using text::DecodeLegacyText;

constexpr long kMaxV1 = 5100 + 11 + 9;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool ReadAt(FILE* f, long pos, size_t n, std::string* out) {
    out->assign(n, '\0');
    if (pos < 0 || std::fseek(f, pos, SEEK_SET) != 0) return false;
    return std::fread(out->data(), 1, n, f) == n;
}

bool Digits(const std::string& s, size_t b, size_t n, long* value) {
    long v = 0;
    for (size_t i = b; i < b + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *value = v;
    return true;
}

uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The end of the MPEG stream: the file's end, or for an RMP file (RIFF form
// "RMP3") the end of its "data" chunk, which holds the whole MP3 file while
// the LIST/INFO chunk follows it. An RMP without a data chunk has none.
long StreamEnd(FILE* f, long size) {
    std::string head;
    if (size < 12 || !ReadAt(f, 0, 12, &head) || head.compare(0, 4, "RIFF") != 0) return size;
    if (head.compare(8, 4, "RMP3") != 0) return size;
    long at = 12;
    std::string chunk;
    while (at + 8 <= size && ReadAt(f, at, 8, &chunk)) {
        const long dataAt = at + 8;
        const long length = std::min(static_cast<long>(Le32(chunk, 4)), size - dataAt);
        if (chunk.compare(0, 4, "data") == 0) return dataAt + length;
        at = dataAt + length + (length & 1);
    }
    return 0;
}

// The end of the region where a Lyrics3 tag may end: before ID3v1, then
// before an APEv2 tag that follows the Lyrics3 tag.
long TagRegionEnd(FILE* f, long size) {
    long end = StreamEnd(f, size);
    std::string buf;
    if (end >= 128 && ReadAt(f, end - 128, 3, &buf) && buf == "TAG") end -= 128;
    if (end >= 32 && ReadAt(f, end - 32, 32, &buf) && buf.compare(0, 8, "APETAGEX") == 0) {
        uint32_t tagSize = Le32(buf, 12);  // items and footer
        uint32_t flags = Le32(buf, 20);
        long total = static_cast<long>(tagSize) + ((flags & 0x80000000u) ? 32 : 0);
        if (tagSize >= 32 && total <= end) end -= total;
    }
    return end;
}

std::optional<Lyrics3Tag> ParseV2(FILE* f, long end) {
    std::string tail;
    if (end < 15 + 11 || !ReadAt(f, end - 15, 15, &tail) || tail.compare(6, 9, "LYRICS200") != 0)
        return std::nullopt;
    long size = 0;
    if (!Digits(tail, 0, 6, &size) || size < 11 || size > end - 15) return std::nullopt;
    std::string body;
    if (!ReadAt(f, end - 15 - size, static_cast<size_t>(size), &body)) return std::nullopt;
    if (body.compare(0, 11, "LYRICSBEGIN") != 0) return std::nullopt;
    Lyrics3Tag tag;
    tag.version = 2;
    size_t i = 11;
    while (i + 8 <= body.size()) {
        std::string id = body.substr(i, 3);
        long n = 0;
        if (!Digits(body, i + 3, 5, &n) || i + 8 + static_cast<size_t>(n) > body.size()) break;
        std::string data = body.substr(i + 8, static_cast<size_t>(n));
        i += 8 + static_cast<size_t>(n);
        if (id == "IND")
            tag.ind = data;
        else if (id == "LYR")
            tag.lyr = DecodeLegacyText(data);
        else if (id == "INF")
            tag.inf = DecodeLegacyText(data);
        else if (id == "AUT")
            tag.aut = DecodeLegacyText(data);
        else if (id == "EAL")
            tag.eal = DecodeLegacyText(data);
        else if (id == "EAR")
            tag.ear = DecodeLegacyText(data);
        else if (id == "ETT")
            tag.ett = DecodeLegacyText(data);
        else if (id == "IMG")
            tag.img = DecodeLegacyText(data);
    }
    return tag;
}

std::optional<Lyrics3Tag> ParseV1(FILE* f, long end) {
    std::string mark;
    if (end < 20 || !ReadAt(f, end - 9, 9, &mark) || mark != "LYRICSEND") return std::nullopt;
    long span = std::min(kMaxV1, end);
    std::string buf;
    if (!ReadAt(f, end - span, static_cast<size_t>(span), &buf)) return std::nullopt;
    size_t b = buf.rfind("LYRICSBEGIN", buf.size() - 9);
    if (b == std::string::npos || b + 11 > buf.size() - 9) return std::nullopt;
    Lyrics3Tag tag;
    tag.version = 1;
    tag.lyr = DecodeLegacyText(buf.substr(b + 11, buf.size() - 9 - b - 11));
    return tag;
}

}  // namespace

FILE* OpenRegularFile(const char* path) {
    if (!path || !*path) return nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    FILE* f = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

std::optional<Lyrics3Tag> ReadLyrics3(const std::string& path) {
    if (path.empty()) return std::nullopt;
    File f(OpenRegularFile(path.c_str()));
    if (!f) return std::nullopt;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
    long size = std::ftell(f.get());
    if (size <= 0) return std::nullopt;
    long end = TagRegionEnd(f.get(), size);
    if (auto v2 = ParseV2(f.get(), end)) return v2;
    return ParseV1(f.get(), end);
}

}  // namespace vbmp3::lyrics
