#include "encode/wave_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "log.h"

namespace vbmp3::encode {
namespace {

uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

WaveSource::~WaveSource() { Close(); }

void WaveSource::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    frames_ = position_ = 0;
    format_ = WaveFormat();
}

bool WaveSource::Open(const std::string& path) {
    Close();
    // O_NONBLOCK: a FIFO under the source name must not block the open.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    FILE* f = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = fdopen(fd, "rb");
    if (!f) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "open %s: not a regular file", path.c_str());
        close(fd);
        return false;
    }
    const int64_t fileSize = st.st_size;
    unsigned char head[12];
    bool ok = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
              std::memcmp(head + 8, "WAVE", 4) == 0;
    bool haveFmt = false;
    int64_t dataOffset = -1, dataSize = 0;
    WaveFormat fmt;
    uint16_t tag = 0;
    int64_t pos = 12;
    while (ok && pos + 8 <= fileSize && !(haveFmt && dataOffset >= 0)) {
        unsigned char ch[8];
        if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(ch, 1, 8, f) != 8) break;
        int64_t size = Le32(ch + 4);
        int64_t body = pos + 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            unsigned char b[40] = {};
            size_t want = static_cast<size_t>(std::min<int64_t>(size, sizeof b));
            if (size < 16 || std::fread(b, 1, want, f) != want) break;
            tag = Le16(b);
            fmt.channels = Le16(b + 2);
            fmt.rate = static_cast<int>(std::min<uint32_t>(Le32(b + 4), 1u << 30));
            fmt.bits = Le16(b + 14);
            if (tag == kFormatExtensible && want >= 26) tag = Le16(b + 24);
            haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0) {
            dataOffset = body;
            dataSize = std::min<int64_t>(size, fileSize - body);  // a lying size ends at EOF
        }
        pos = body + size + (size & 1);
    }
    fmt.isFloat = tag == kFormatFloat;
    const bool chunks = ok && haveFmt && dataOffset >= 0;
    const bool taken =
        (tag == kFormatPcm || tag == kFormatFloat) && (fmt.channels == 1 || fmt.channels == 2) &&
        fmt.rate >= 8000 && fmt.rate <= 48000 &&
        (fmt.isFloat ? fmt.bits == 32
                     : (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32));
    ok = chunks && taken;
    if (ok) {
        fmt.blockAlign = fmt.channels * fmt.bits / 8;
        frames_ = dataSize / fmt.blockAlign;
        ok = frames_ > 0 && std::fseek(f, dataOffset, SEEK_SET) == 0;
    }
    if (!ok) {
        if (!chunks)
            QLOG_ERROR(VBMP3_ENCODE_LOG, "open %s: not a WAVE file (no fmt and data chunks)",
                       path.c_str());
        else if (!taken)
            QLOG_ERROR(VBMP3_ENCODE_LOG,
                       "open %s: WAVE format %u, %d channels, %d Hz, %d bits: not taken "
                       "(PCM or float, mono or stereo, 8 to 48 kHz)",
                       path.c_str(), tag, fmt.channels, fmt.rate, fmt.bits);
        else
            QLOG_ERROR(VBMP3_ENCODE_LOG, "open %s: no samples", path.c_str());
        std::fclose(f);
        frames_ = 0;
        return false;
    }
    file_ = f;
    format_ = fmt;
    dataOffset_ = dataOffset;
    position_ = 0;
    return true;
}

bool WaveSource::Seek(int64_t frame) {
    if (!file_ || frame < 0 || frame > frames_) return false;
    if (std::fseek(file_, static_cast<long>(dataOffset_ + frame * format_.blockAlign), SEEK_SET) !=
        0)
        return false;
    position_ = frame;
    return true;
}

size_t WaveSource::Read(float* out, size_t n) {
    if (!file_) return 0;
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), frames_ - position_));
    if (n == 0) return 0;
    raw_.resize(n * static_cast<size_t>(format_.blockAlign));
    size_t got =
        std::fread(raw_.data(), 1, raw_.size(), file_) / static_cast<size_t>(format_.blockAlign);
    const auto* p = reinterpret_cast<const unsigned char*>(raw_.data());
    size_t samples = got * static_cast<size_t>(format_.channels);
    switch (format_.bits) {
        case 8:
            for (size_t i = 0; i < samples; ++i) out[i] = (static_cast<int>(p[i]) - 128) / 128.0f;
            break;
        case 16:
            for (size_t i = 0; i < samples; ++i)
                out[i] = static_cast<int16_t>(Le16(p + 2 * i)) / 32768.0f;
            break;
        case 24:
            for (size_t i = 0; i < samples; ++i) {
                const unsigned char* q = p + 3 * i;
                int32_t v = static_cast<int32_t>(static_cast<uint32_t>(q[0]) << 8 |
                                                 static_cast<uint32_t>(q[1]) << 16 |
                                                 static_cast<uint32_t>(q[2]) << 24) >>
                            8;
                out[i] = v / 8388608.0f;
            }
            break;
        case 32:
            for (size_t i = 0; i < samples; ++i) {
                uint32_t u = Le32(p + 4 * i);
                float v;
                if (format_.isFloat) {
                    std::memcpy(&v, &u, 4);
                    if (!std::isfinite(v)) v = 0.0f;
                    v = std::fmax(-1.0f, std::fmin(1.0f, v));
                } else {
                    v = static_cast<float>(static_cast<int32_t>(u) / 2147483648.0);
                }
                out[i] = v;
            }
            break;
    }
    position_ += static_cast<int64_t>(got);
    return got;
}

}  // namespace vbmp3::encode
