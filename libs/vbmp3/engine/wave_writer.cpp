#include "wave_writer.h"

#include "tags/partial_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "log.h"

namespace vbmp3::engine {
namespace {
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

WaveWriter::~WaveWriter() { finish(); }

bool WaveWriter::open(const std::string& dst, int rate, int channels) {
    finish();
    if (dst.empty() || rate <= 0) return false;
    dst_ = dst;
    // A hidden partial copy beside the destination, as the tag writers use:
    // one left by a killed run does not show in folder lists and goes with
    // the next write there.
    const int fd = CreatePartialFile(dst, &tmp_);
    if (fd < 0) {
        QLOG_ERROR("vbmp3", "create %s: %s", dst.c_str(), std::strerror(errno));
        return false;
    }
    fchmod(fd, 0644);
    f_ = fdopen(fd, "wb");
    if (!f_) {
        QLOG_ERROR("vbmp3", "create %s: %s", dst.c_str(), std::strerror(errno));
        ::close(fd);
        unlink(tmp_.c_str());
        return false;
    }
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
    rate_ = rate;
    channels_ = channels == 1 ? 1 : 2;
    bytes_ = synced_ = 0;
    failed_ = false;
    unsigned char h[44] = {};
    if (std::fwrite(h, 1, 44, f_) != 44) fail();
    return true;
}

bool WaveWriter::write(const int16_t* lr, long frames) {
    if (!f_ || failed_ || frames <= 0) return f_ && !failed_;
    // Stay below the 4 GiB RIFF limit.
    uint64_t add = static_cast<uint64_t>(frames) * channels_ * 2;
    if (bytes_ + add > 0xFFFFFF00ull - 44) return false;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (channels_ == 2) {
        // The file's layout is the buffer's: one straight write.
        if (std::fwrite(lr, 4, static_cast<size_t>(frames), f_) != static_cast<size_t>(frames)) {
            fail();
            return false;
        }
        bytes_ += add;
        startWriteback();
        return true;
    }
#endif
    unsigned char buf[16384];
    size_t used = 0;
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels_; ++c) {
            Put16(buf + used, static_cast<uint16_t>(lr[2 * i + c]));
            used += 2;
        }
        if (used + 4 > sizeof buf || i + 1 == frames) {
            if (std::fwrite(buf, 1, used, f_) != used) {
                fail();
                return false;
            }
            used = 0;
        }
    }
    bytes_ += add;
    startWriteback();
    return true;
}

// Starts writing what is written so far to disk while decoding goes on,
// so the closing fsync has little left to wait for.
void WaveWriter::startWriteback() {
    constexpr uint64_t kChunk = 4u << 20;
    if (bytes_ - synced_ < kChunk) return;
    if (std::fflush(f_) != 0) {
        fail();
        return;
    }
    sync_file_range(fileno(f_), 0, 0, SYNC_FILE_RANGE_WRITE);
    synced_ = bytes_;
}

void WaveWriter::fail() {
    QLOG_ERROR("vbmp3", "write %s: %s", dst_.c_str(), std::strerror(errno));
    failed_ = true;
}

bool WaveWriter::finish() {
    if (!f_) return false;
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, static_cast<uint32_t>(36 + bytes_));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, static_cast<uint16_t>(channels_));
    Put32(h + 24, static_cast<uint32_t>(rate_));
    Put32(h + 28, static_cast<uint32_t>(rate_ * channels_ * 2));
    Put16(h + 32, static_cast<uint16_t>(channels_ * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, static_cast<uint32_t>(bytes_));
    bool ok = !failed_ && std::fseek(f_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, 44, f_) == 44;
    ok = std::fflush(f_) == 0 && ok;
    ok = fsync(fileno(f_)) == 0 && ok;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (ok) ok = std::rename(tmp_.c_str(), dst_.c_str()) == 0;
    if (!ok && !failed_) QLOG_ERROR("vbmp3", "write %s: %s", dst_.c_str(), std::strerror(errno));
    if (!ok) unlink(tmp_.c_str());
    return ok;
}

}  // namespace vbmp3::engine
