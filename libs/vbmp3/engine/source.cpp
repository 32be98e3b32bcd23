#include "source.h"

#include "coded_source.h"

#include <fcntl.h>
#include <mpg123.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace vbmp3::engine {
namespace {

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A read-only file descriptor that closes itself.
struct Fd {
    int fd = -1;
    // Non-blocking open: a FIFO or device node must not hang us; only
    // regular files pass size().
    // Reads are placed and sized here (probes, 64 KB blocks): the kernel's
    // read-ahead would pull in whole files for a look at their start.
    explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int64_t size() const {
        struct stat st;
        return (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? st.st_size : -1;
    }
    bool readAt(int64_t off, void* buf, size_t n) const {
        return fd >= 0 && ::pread(fd, buf, n, off) == static_cast<ssize_t>(n);
    }
};

// ---- PCM WAVE ----

class WaveSource : public Source {
public:
    WaveSource(std::unique_ptr<Fd> fd, const RiffProbe& p) : fd_(std::move(fd)), p_(p) {
        info_.rate = p.rate;
        info_.channels = 2;
        info_.fileChannels = p.channels;
        info_.frames = p.data.size / p.blockAlign;
        info_.bitRateKbps = static_cast<int>(static_cast<int64_t>(p.rate) * p.channels * p.bits / 1000);
        info_.bits = std::max(p.bits, 16);
    }
    long read(int16_t* out, long frames) override { return readAs(out, frames); }
    long readWide(int32_t* out, long frames) override { return readAs(out, frames); }
    bool seek(int64_t frame) override {
        pos_ = std::clamp<int64_t>(frame, 0, info_.frames);
        return true;
    }

private:
    // One sample, its bits from the top of 32.
    static int32_t Sample(const unsigned char* q, int bytes) {
        uint32_t v = 0;
        if (bytes == 1) return static_cast<int32_t>(static_cast<uint32_t>(q[0] - 128) << 24);
        for (int b = 0; b < bytes; ++b) v |= static_cast<uint32_t>(q[b]) << (8 * (4 - bytes + b));
        return static_cast<int32_t>(v);
    }
    // int16_t: the top 16 bits; int32_t: every bit.
    template <typename T>
    long readAs(T* out, long frames) {
        frames = static_cast<long>(std::min<int64_t>(frames, info_.frames - pos_));
        if (frames <= 0) return 0;
        buf_.resize(static_cast<size_t>(frames) * p_.blockAlign);
        ssize_t got = ::pread(fd_->fd, buf_.data(), buf_.size(), p_.data.offset + pos_ * p_.blockAlign);
        if (got < 0) return -1;
        long n = static_cast<long>(got / p_.blockAlign);
        const int bytes = p_.bits / 8;
        const int shift = sizeof(T) == 2 ? 16 : 0;
        for (long i = 0; i < n; ++i) {
            const unsigned char* f = buf_.data() + static_cast<size_t>(i) * p_.blockAlign;
            const T left = static_cast<T>(Sample(f, bytes) >> shift);
            out[2 * i] = left;
            out[2 * i + 1] = p_.channels == 2 ? static_cast<T>(Sample(f + bytes, bytes) >> shift) : left;
        }
        pos_ += n;
        return n;
    }

    std::unique_ptr<Fd> fd_;
    RiffProbe p_;
    int64_t pos_ = 0;
    std::vector<unsigned char> buf_;
};

// ---- MPEG through libmpg123, reading a byte region of the file ----

struct RegionReader {
    static constexpr size_t kAhead = 64 * 1024;  // read-ahead: a frame is a few hundred bytes
    static constexpr size_t kFirst = 8 * 1024;
    std::unique_ptr<Fd> fd;
    int64_t offset = 0;
    int64_t size = 0;
    int64_t pos = 0;
    std::vector<unsigned char> ahead;  // region bytes [aheadAt, aheadAt + ahead.size())
    int64_t aheadAt = 0;
};

mpg123_ssize_t RegionRead(void* h, void* buf, size_t n) {
    auto* r = static_cast<RegionReader*>(h);
    auto* dst = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < n && r->pos < r->size) {
        int64_t in = r->pos - r->aheadAt;
        if (in >= 0 && in < static_cast<int64_t>(r->ahead.size())) {
            size_t k = std::min(n - done, r->ahead.size() - static_cast<size_t>(in));
            std::memcpy(dst + done, r->ahead.data() + in, k);
            done += k;
            r->pos += static_cast<int64_t>(k);
            continue;
        }
        // Small at first (a look at the tag and the first frames reads little
        // of a cold file), then doubling up to kAhead for playback.
        const size_t block = r->ahead.empty() ? RegionReader::kFirst
                                              : std::min(2 * r->ahead.size(), RegionReader::kAhead);
        size_t want = static_cast<size_t>(std::min<int64_t>(r->size - r->pos, static_cast<int64_t>(block)));
        r->ahead.resize(block);
        ssize_t got = ::pread(r->fd->fd, r->ahead.data(), want, r->offset + r->pos);
        if (got <= 0) {
            r->ahead.clear();
            if (done > 0) break;
            return got;
        }
        r->ahead.resize(static_cast<size_t>(got));
        r->aheadAt = r->pos;
    }
    return static_cast<mpg123_ssize_t>(done);
}

off_t RegionSeek(void* h, off_t off, int whence) {
    auto* r = static_cast<RegionReader*>(h);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : r->size;
    int64_t to = base + off;
    if (to < 0 || to > r->size) return -1;
    r->pos = to;
    return static_cast<off_t>(to);
}

// The most frames of audio `bytes` of the stream can hold: a constant-rate
// stream's frames are as long as its first, less the padding byte; others
// may go down to 8 kbit/s (no version or layer goes lower, free format
// included).
int64_t MostFrames(const mpg123_frameinfo2& fi, bool constant, int64_t bytes) {
    if (fi.rate <= 0) return 0;
    const bool v1 = fi.version == MPG123_1_0;
    const int64_t shortest = constant && fi.framesize > 1 ? fi.framesize - 1
                             : fi.layer == 1 ? 12 * 8000 / fi.rate * 4
                                             : (fi.layer == 3 && !v1 ? 72 : 144) * 8000 / fi.rate;
    const int64_t samples = fi.layer == 1 ? 384 : fi.layer == 3 && !v1 ? 576 : 1152;
    return (bytes / std::max<int64_t>(shortest, 1) + 1) * samples;
}

// What a Xing/Info header near the start of the region states.
struct VbrHeader {
    bool constant = false;  // "Info": a constant bit rate
    int64_t bytes = 0;      // the stream size; 0 when not stated
};

// The first Xing/Info header found in the first 64 KiB of the region. One
// found in the wrong place only costs a count of the frames.
VbrHeader FindVbrHeader(RegionReader& r) {
    VbrHeader v;
    std::vector<unsigned char> head(static_cast<size_t>(std::min<int64_t>(r.size, 64 * 1024)));
    if (head.size() < 16 || ::pread(r.fd->fd, head.data(), head.size(), r.offset) != static_cast<ssize_t>(head.size()))
        return v;
    auto be32 = [&](size_t at) {
        return int64_t{head[at]} << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    for (size_t at = 36; at + 16 <= head.size(); ++at) {
        const bool info = std::memcmp(&head[at], "Info", 4) == 0;
        if (!info && std::memcmp(&head[at], "Xing", 4) != 0) continue;
        for (size_t side : {9, 17, 32}) {  // the side information before it
            const size_t sync = at - 4 - side;
            if (head[sync] != 0xFF || (head[sync + 1] & 0xE0) != 0xE0) continue;
            const int64_t flags = be32(at + 4);
            v.constant = info;
            if (flags & 2) v.bytes = be32(at + ((flags & 1) ? 12 : 8));
            return v;
        }
    }
    return v;
}

void InitMpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

class MpegSource : public Source {
public:
    ~MpegSource() override {
        if (mh_) {
            mpg123_close(mh_);
            mpg123_delete(mh_);
        }
    }

    bool open(std::unique_ptr<Fd> fd, Region region, bool measure) {
        InitMpg123();
        int64_t fileSize = fd->size();
        if (fileSize <= 0) return false;
        reader_.offset = std::clamp<int64_t>(region.offset, 0, fileSize);
        reader_.size = region.size < 0 ? fileSize - reader_.offset
                                       : std::min(region.size, fileSize - reader_.offset);
        reader_.fd = std::move(fd);
        if (reader_.size <= 0) return false;
        int err = 0;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) return false;
        // ID3v2 is the tag area's: libmpg123 skips it rather than holding a copy.
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0);
        mpg123_param(mh_, MPG123_DOWN_SAMPLE, 0, 0);
        mpg123_param(mh_, MPG123_PREFRAMES, 8, 0);  // MPEG-2.5 needs more after a seek
        mpg123_param(mh_, MPG123_RESYNC_LIMIT, 1 << 20, 0);  // junk before the first frame
        mpg123_format_none(mh_);
        const long* rates = nullptr;
        size_t nrates = 0;
        mpg123_rates(&rates, &nrates);
        for (size_t i = 0; i < nrates; ++i) mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(mh_, RegionRead, RegionSeek, nullptr) != MPG123_OK) return false;
        if (mpg123_open_handle(mh_, &reader_) != MPG123_OK) return false;
        long rate = 0;
        int ch = 0, enc = 0;
        if (mpg123_getformat(mh_, &rate, &ch, &enc) != MPG123_OK || rate <= 0) return false;
        channels_ = ch == 1 ? 1 : 2;
        rate_ = static_cast<int>(rate);
        if (!plausible()) return false;
        mpg123_frameinfo2 fi{};
        mpg123_info2(mh_, &fi);
        // A LAME tag gives the exact length and the gapless trim (which a
        // scan would drop when the file is cut short); otherwise scan the
        // frames for the exact length.
        long delay = -1;
        mpg123_getstate(mh_, MPG123_ENC_DELAY, &delay, nullptr);
        if (measure && delay < 0) mpg123_scan(mh_);
        info_.fileChannels = fi.mode == MPG123_M_MONO ? 1 : 2;
        off_t len = mpg123_length(mh_);
        // A stated length beyond what the bytes can hold is a lie, and a
        // stated size beyond the file a file cut short: the frames are
        // counted instead.
        if (delay >= 0) {
            const VbrHeader v = FindVbrHeader(reader_);
            const int64_t most = MostFrames(fi, v.constant, reader_.size);
            if ((len > most || v.bytes > reader_.size + 4096) && mpg123_scan(mh_) == MPG123_OK)
                len = std::min<off_t>(mpg123_length(mh_), most);
        }
        info_.rate = static_cast<int>(rate);
        info_.channels = 2;
        info_.frames = len > 0 ? static_cast<int64_t>(len) : 0;
        // A LAME tag saying CBR is trusted; any other claim (some encoders
        // mark a constant-rate "Info" header as VBR) is checked on the frames.
        const bool trustedCbr = fi.vbr == MPG123_CBR && delay >= 0;
        info_.variable = !trustedCbr && bitRateVaries(fi.bitrate);
        info_.bitRateKbps = info_.variable ? 0 : fi.bitrate;
        return rewind();
    }

    // Without a VBR header: walks the frame headers (parsing only) and
    // tells whether the bit rate changes.
    bool bitRateVaries(int first) {
        bool varies = false;
        for (int i = 0; i < 100000 && !varies; ++i) {
            if (mpg123_framebyframe_next(mh_) != MPG123_OK) break;
            mpg123_frameinfo2 fi{};
            if (mpg123_info2(mh_, &fi) != MPG123_OK) break;
            varies = fi.bitrate != first && fi.bitrate > 0;
        }
        return varies;
    }

    // Back to the start with fresh decoder state, so a decode from the start
    // is always the same (a seek keeps the synthesis filter's history).
    bool rewind() {
        mpg123_close(mh_);
        reader_.pos = 0;
        done_ = false;
        if (mpg123_open_handle(mh_, &reader_) != MPG123_OK) return false;
        long rate = 0;
        int ch = 0, enc = 0;
        if (mpg123_getformat(mh_, &rate, &ch, &enc) != MPG123_OK) return false;
        channels_ = ch == 1 ? 1 : 2;
        rate_ = static_cast<int>(rate);
        return true;
    }

    // The rate of what read() delivers now (a stream may change it).
    int decodedRate() const { return rate_; }

    long read(int16_t* out, long frames) override {
        if (done_) return 0;
        size_t got = 0;
        // Mono decodes into the first half of `out`, then spreads to stereo.
        int r = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out),
                            static_cast<size_t>(frames) * 2 * channels_, &got);
        long n = static_cast<long>(got / (2 * channels_));
        if (channels_ == 1) {
            for (long i = n - 1; i >= 0; --i) out[2 * i] = out[2 * i + 1] = out[i];
        }
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int ch = 0, enc = 0;
            if (mpg123_getformat(mh_, &rate, &ch, &enc) == MPG123_OK) {
                channels_ = ch == 1 ? 1 : 2;
                if (rate > 0) rate_ = static_cast<int>(rate);
            }
        } else if (r == MPG123_DONE) {
            done_ = true;
        } else if (r != MPG123_OK && got == 0) {
            done_ = true;
            return -1;
        }
        return n;
    }

    bool seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, info_.frames);
        if (frame == 0) return rewind();
        done_ = false;
        return mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    // Random bytes can carry something that looks like one frame header; ask
    // for a few frames of one consistent stream before accepting the file.
    bool plausible() {
        mpg123_frameinfo2 first{};
        if (mpg123_info2(mh_, &first) != MPG123_OK) return false;
        for (int i = 0; i < 3; ++i) {
            off_t num = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            int r = mpg123_decode_frame(mh_, &num, &audio, &bytes);
            if (r == MPG123_DONE) return i > 0;
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return false;
            mpg123_frameinfo2 fi{};
            mpg123_info2(mh_, &fi);
            if (fi.version != first.version || fi.layer != first.layer || fi.rate != first.rate) return false;
        }
        return true;
    }

    mpg123_handle* mh_ = nullptr;
    RegionReader reader_;
    bool done_ = false;
    int channels_ = 2;
    int rate_ = 0;
};

// ---- half and quarter rate ----

// libmpg123's own reduced-rate synthesis (MPG123_DOWN_SAMPLE) writes past
// its buffers when a stream changes version, layer or rate; so the stream
// is decoded at its full rate and reduced here with soxr.
class ReducedSource : public Source {
public:
    ReducedSource(std::unique_ptr<MpegSource> full, int shift)
        : full_(std::move(full)), factor_(1 << shift) {
        info_ = full_->info();
        info_.rate = full_->info().rate >> shift;
        info_.frames = full_->info().frames >> shift;
    }
    ~ReducedSource() override { soxr_delete(soxr_); }

    bool start() { return makeResampler(full_->decodedRate()); }

    long read(int16_t* out, long frames) override {
        frames = static_cast<long>(std::min<int64_t>(frames, info_.frames - pos_));
        long done = 0;
        while (done < frames) {
            if (inPos_ == in_.size() / 2 && !inEnd_) {
                in_.resize(2 * kChunk);
                long n = full_->read(in_.data(), kChunk);
                in_.resize(2 * static_cast<size_t>(std::max<long>(n, 0)));
                inPos_ = 0;
                if (n > 0) inFrames_ += n;
                inEnd_ = n <= 0;
                failed_ = n < 0;
                // A change of rate inside the stream: from the new one on.
                if (n > 0 && full_->decodedRate() != inRate_ && !makeResampler(full_->decodedRate()))
                    inEnd_ = failed_ = true;
                if (failed_) break;
            }
            const size_t avail = in_.size() / 2 - inPos_;
            size_t used = 0, made = 0;
            // Without input left, a null input drains what soxr holds.
            if (soxr_process(soxr_, inEnd_ ? nullptr : in_.data() + 2 * inPos_, avail, &used,
                             out + 2 * done, static_cast<size_t>(frames - done), &made)) {
                inEnd_ = failed_ = true;
                break;
            }
            inPos_ += used;
            done += static_cast<long>(made);
            if (inEnd_ && made == 0) break;
        }
        if (failed_ && done == 0) return -1;
        // The stated length: silence for what the filter kept back (and for
        // a seek placed roughly), but no more than a second past what the
        // input held: a header may state hours for a few frames.
        if (done < frames && inEnd_ && !failed_) {
            const int64_t end = (inFrames_ + factor_ - 1) / factor_ + info_.rate;
            const long pad = static_cast<long>(std::clamp<int64_t>(end - pos_ - done, 0, frames - done));
            std::fill(out + 2 * done, out + 2 * (done + pad), int16_t{0});
            done += pad;
        }
        pos_ += done;
        return done;
    }

    bool seek(int64_t frame) override {
        pos_ = std::clamp<int64_t>(frame, 0, info_.frames);
        in_.clear();
        inPos_ = 0;
        inFrames_ = pos_ * factor_;
        inEnd_ = failed_ = false;
        if (!full_->seek(pos_ * factor_)) return false;
        return makeResampler(full_->decodedRate());
    }

private:
    static constexpr long kChunk = 4096;

    bool makeResampler(int inRate) {
        if (inRate <= 0) return false;
        if (soxr_ && inRate == inRate_) return soxr_clear(soxr_) == nullptr;
        soxr_delete(soxr_);
        soxr_ = nullptr;
        soxr_error_t e = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_ = soxr_create(inRate, info_.rate, 2, &e, &io, &q, nullptr);
        inRate_ = e ? 0 : inRate;
        return soxr_ != nullptr && !e;
    }

    std::unique_ptr<MpegSource> full_;
    int factor_;
    soxr_t soxr_ = nullptr;
    int inRate_ = 0;
    std::vector<int16_t> in_;  // decoded stereo frames at inRate_
    size_t inPos_ = 0;         // frames of in_ given to soxr
    int64_t inFrames_ = 0;     // full-rate position the input has reached
    bool inEnd_ = false;   // no more input: soxr is drained
    bool failed_ = false;  // the decoder failed (the stream ends)
    int64_t pos_ = 0;
};

}  // namespace

RiffProbe ProbeRiff(const std::string& path) {
    RiffProbe p;
    Fd fd(path);
    int64_t fileSize = fd.size();
    unsigned char h[12];
    if (fileSize < 12 || !fd.readAt(0, h, 12)) return p;
    if (memcmp(h, "RIFF", 4) != 0) return p;
    p.riff = true;
    bool wave = memcmp(h + 8, "WAVE", 4) == 0;
    bool rmp = memcmp(h + 8, "RMP3", 4) == 0;
    if (!wave && !rmp) return p;
    int64_t end = std::min<int64_t>(fileSize, 8 + static_cast<int64_t>(Le32(h + 4)));
    if (end < 12) end = fileSize;
    bool haveFmt = false, haveData = false;
    int64_t pos = 12;
    for (int guard = 0; guard < 4096 && pos + 8 <= fileSize; ++guard) {
        unsigned char c[8];
        if (!fd.readAt(pos, c, 8)) break;
        int64_t size = Le32(c + 4);
        int64_t body = pos + 8;
        int64_t avail = fileSize - body;
        if (memcmp(c, "data", 4) == 0) {
            p.data.offset = body;
            // A lying or streaming (0, 0xFFFFFFFF) size runs to the end of the file.
            p.data.size = (size == 0 || size > avail) ? avail : size;
            haveData = true;
        } else if (memcmp(c, "fmt ", 4) == 0 && size >= 16) {
            unsigned char f[40] = {};
            size_t n = static_cast<size_t>(std::min<int64_t>({size, 40, avail}));
            if (n >= 16 && fd.readAt(body, f, n)) {
                p.formatTag = Le16(f);
                p.channels = Le16(f + 2);
                p.rate = static_cast<int>(Le32(f + 4));
                p.blockAlign = Le16(f + 12);
                p.bits = Le16(f + 14);
                if (p.formatTag == 0xFFFE && n >= 26) p.formatTag = Le16(f + 24);  // extensible
                haveFmt = true;
            }
        } else if (memcmp(c, "LIST", 4) == 0 && size >= 4) {
            unsigned char t[4];
            if (fd.readAt(body, t, 4) && memcmp(t, "INFO", 4) == 0) p.infoList = true;
        }
        if (size > avail) break;
        pos = body + size + (size & 1);
        if (pos >= end && haveData) break;
    }
    if (!haveData) return p;
    if (rmp) {
        p.kind = Container::Rmp;
    } else if (haveFmt && (p.formatTag == 0x55 || p.formatTag == 0x50)) {
        p.kind = Container::WaveMpeg;
    } else if (haveFmt && p.formatTag == 1) {
        int bytes = p.bits / 8;
        bool ok = (p.bits == 8 || p.bits == 16 || p.bits == 24 || p.bits == 32) && p.channels >= 1 &&
                  p.channels <= 2 && p.rate >= 1000 && p.rate <= 384000;
        if (ok && p.blockAlign != p.channels * bytes) p.blockAlign = p.channels * bytes;
        if (ok) p.kind = Container::WavePcm;
    }
    return p;
}

std::unique_ptr<Source> OpenSource(const std::string& path, int downSample, Container* kind, bool measure) {
    if (kind) *kind = Container::None;
    RiffProbe p = ProbeRiff(path);
    auto fd = std::make_unique<Fd>(path);
    if (fd->fd < 0 || fd->size() <= 0) return nullptr;
    if (p.kind == Container::WavePcm) {
        if (p.data.size < p.blockAlign) return nullptr;
        if (kind) *kind = p.kind;
        return std::make_unique<WaveSource>(std::move(fd), p);
    }
    if (p.riff && p.kind == Container::None) return nullptr;  // RIFF we cannot decode
    // Never down-sampled; a file that only looks like one goes on to MPEG.
    if (!p.riff && LooksCoded(path)) {
        if (auto c = OpenCoded(path)) {
            if (kind) *kind = Container::Coded;
            return c;
        }
    }
    auto m = std::make_unique<MpegSource>();
    Region r = p.riff ? p.data : Region{};
    if (!m->open(std::move(fd), r, measure)) return nullptr;
    if (kind) *kind = p.riff ? p.kind : Container::Mpeg;
    // Half or quarter rate, but never below 8 kHz.
    int shift = std::clamp(downSample, 0, 2);
    while (shift > 0 && (m->info().rate >> shift) < 8000) --shift;
    if (shift == 0) return m;
    auto reduced = std::make_unique<ReducedSource>(std::move(m), shift);
    if (!reduced->start()) return nullptr;
    return reduced;
}

}  // namespace vbmp3::engine
