#include "encode/mp3_encoder.h"

#include "tags/partial_file.h"

#include <fcntl.h>
#include <lame/lame.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log.h"

namespace vbmp3::encode {
namespace {

constexpr size_t kChunk = 4096;

}  // namespace

bool IsMpegRate(int rate) {
    for (int r : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
        if (r == rate) return true;
    return false;
}

int MpegRateFor(int rate) {
    for (int r : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
        if (r >= rate) return r;
    return 48000;
}

int64_t LameFrameCount(int64_t n, int frameSize) {
    // LAME delays by 576 samples and pads the end to whole frames, by at
    // least 576 samples so that the decoder's overlap completes.
    const int64_t fs = frameSize;
    int64_t s = 576 + n;
    int64_t pad = fs - s % fs;
    if (pad < 576) pad += fs;
    return (s + pad) / fs;
}

size_t Mp3Encoder::FrameLength(const uint8_t* p, size_t available) {
    static const int kBitrates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    if (available < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = (p[1] >> 1) & 3;    // 1 layer III
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    int v = version == 3 ? 0 : version == 2 ? 1 : 2;
    int kbps = kBitrates[v == 0 ? 0 : 1][bitrateIndex];
    int rate = kRates[v][rateIndex];
    return static_cast<size_t>((v == 0 ? 144 : 72) * kbps * 1000 / rate + padding);
}

Mp3Encoder::~Mp3Encoder() {
    if (lame_) lame_close(lame_);
    if (soxr_) soxr_delete(soxr_);
}

bool Mp3Encoder::Init(const EncodeSettings& s, int64_t inputFrames) {
    if (lame_ || s.channels < 1 || s.channels > 2 || s.inRate <= 0 || inputFrames < 0) return false;
    channels_ = s.channels;
    inRate_ = s.inRate;
    outRate_ = s.outRate > 0 ? s.outRate : MpegRateFor(s.inRate);
    inputFrames_ = inputFrames;
    resampledTarget_ =
        outRate_ == inRate_ ? inputFrames : (inputFrames * outRate_ + inRate_ / 2) / inRate_;
    lame_ = lame_init();
    if (!lame_) return false;
    lame_set_in_samplerate(lame_, outRate_);
    lame_set_out_samplerate(lame_, outRate_);
    lame_set_num_channels(lame_, channels_);
    int mode = channels_ == 1 ? MONO : std::clamp(s.mode, 0, 3);
    lame_set_mode(lame_, static_cast<MPEG_mode>(mode));
    if (s.vbrQuality >= 0) {
        lame_set_VBR(lame_, vbr_default);
        lame_set_VBR_quality(lame_, static_cast<float>(std::clamp(s.vbrQuality, 0, 9)));
        lame_set_VBR_min_bitrate_kbps(lame_, s.kbps);
    } else {
        lame_set_VBR(lame_, vbr_off);
        lame_set_brate(lame_, s.kbps);
    }
    lame_set_quality(lame_, std::clamp(s.quality, 0, 9));
    lame_set_bWriteVbrTag(lame_, s.writeTag ? 1 : 0);
    lame_set_num_samples(lame_, static_cast<unsigned long>(resampledTarget_));
    if (lame_init_params(lame_) < 0) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "LAME refused %d Hz, %d channels, %d kbps", outRate_,
                   channels_, s.kbps);
        return false;
    }
    if (outRate_ != inRate_) {
        soxr_error_t err = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_ = soxr_create(inRate_, outRate_, static_cast<unsigned>(channels_), &err, &io, &q,
                            nullptr);
        if (err || !soxr_) {
            QLOG_ERROR(VBMP3_ENCODE_LOG, "soxr %d to %d Hz: %s", inRate_, outRate_,
                       err ? err : "no resampler");
            return false;
        }
    }
    expectedFrames_ = LameFrameCount(resampledTarget_, lame_get_framesize(lame_));
    return true;
}

int Mp3Encoder::frameSize() const { return lame_ ? lame_get_framesize(lame_) : 1152; }

bool Mp3Encoder::Feed(const float* pcm, size_t frames) {
    while (frames > 0) {
        size_t n = std::min(frames, kChunk);
        left_.resize(n);
        right_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            left_[i] = pcm[i * static_cast<size_t>(channels_)];
            right_[i] = channels_ == 2 ? pcm[i * 2 + 1] : left_[i];
        }
        mp3_.resize(n + n / 4 + 7200);
        int got =
            lame_encode_buffer_ieee_float(lame_, left_.data(), right_.data(), static_cast<int>(n),
                                          mp3_.data(), static_cast<int>(mp3_.size()));
        if (got < 0) {
            QLOG_ERROR(VBMP3_ENCODE_LOG, "LAME encoding failed (%d)", got);
            return false;
        }
        pending_.insert(pending_.end(), mp3_.begin(), mp3_.begin() + got);
        fedOut_ += static_cast<int64_t>(n);
        pcm += n * static_cast<size_t>(channels_);
        frames -= n;
    }
    Split();
    return true;
}

bool Mp3Encoder::Encode(const float* pcm, size_t frames) {
    if (!lame_ || finished_) return false;
    inFed_ += static_cast<int64_t>(frames);
    if (!soxr_) return Feed(pcm, frames);
    size_t done = 0;
    while (done < frames) {
        size_t n = std::min(frames - done, kChunk);
        resampled_.resize((n * static_cast<size_t>(outRate_) / static_cast<size_t>(inRate_) + 64) *
                          static_cast<size_t>(channels_));
        size_t idone = 0, odone = 0;
        soxr_error_t err = soxr_process(soxr_, pcm + done * static_cast<size_t>(channels_), n,
                                        &idone, resampled_.data(),
                                        resampled_.size() / static_cast<size_t>(channels_), &odone);
        if (err) {
            QLOG_ERROR(VBMP3_ENCODE_LOG, "soxr: %s", err);
            return false;
        }
        size_t take = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(odone), resampledTarget_ - fedOut_));
        if (take > 0 && !Feed(resampled_.data(), take)) return false;
        done += idone;
        if (idone == 0 && odone == 0) break;  // cannot happen with room for output
    }
    return true;
}

bool Mp3Encoder::Finish() {
    if (!lame_ || finished_) return false;
    finished_ = true;
    const bool complete = inFed_ >= inputFrames_;
    if (soxr_) {
        resampled_.resize(kChunk * static_cast<size_t>(channels_));
        for (;;) {
            size_t odone = 0;
            if (soxr_process(soxr_, nullptr, 0, nullptr, resampled_.data(), kChunk, &odone))
                return false;
            if (odone == 0) break;
            int64_t limit = complete ? resampledTarget_ - fedOut_ : static_cast<int64_t>(odone);
            size_t take =
                static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(odone), limit));
            if (take > 0 && !Feed(resampled_.data(), take)) return false;
        }
        // The resampler may give a few frames less than the exact ratio.
        if (complete && fedOut_ < resampledTarget_) {
            std::vector<float> silence(static_cast<size_t>(resampledTarget_ - fedOut_) *
                                       static_cast<size_t>(channels_));
            if (!Feed(silence.data(), static_cast<size_t>(resampledTarget_ - fedOut_)))
                return false;
        }
    }
    mp3_.resize(7200 + 2 * 2880);
    int got = lame_encode_flush(lame_, mp3_.data(), static_cast<int>(mp3_.size()));
    if (got < 0) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "LAME flush failed (%d)", got);
        return false;
    }
    pending_.insert(pending_.end(), mp3_.begin(), mp3_.begin() + got);
    Split();
    if (!pending_.empty()) {  // not a whole frame: keep the bytes anyway
        frames_.push_back(pending_);
        pending_.clear();
    }
    return true;
}

void Mp3Encoder::Split() {
    size_t pos = 0;
    while (pos < pending_.size()) {
        size_t len = FrameLength(pending_.data() + pos, pending_.size() - pos);
        if (len == 0 || pos + len > pending_.size()) break;
        frames_.emplace_back(pending_.begin() + static_cast<std::ptrdiff_t>(pos),
                             pending_.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
}

std::vector<uint8_t> Mp3Encoder::LameTag() const {
    std::vector<uint8_t> tag(2880);
    if (!lame_) return {};
    size_t n = lame_get_lametag_frame(lame_, tag.data(), tag.size());
    tag.resize(n <= tag.size() ? n : 0);
    return tag;
}

Mp3File::~Mp3File() { Abort(); }

bool Mp3File::Create(const std::string& destination) {
    Abort();
    struct stat st;
    if (destination.empty() || destination.back() == '/' ||
        (stat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "create %s: not a file name", destination.c_str());
        return false;
    }
    // Everything that allocates comes before the file exists, so that no
    // failure can leave it behind unnamed.
    std::string temp;
    std::string dest = destination;
    int fd = CreatePartialFile(destination, &temp);
    if (fd < 0) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "create %s: %s", destination.c_str(), std::strerror(errno));
        return false;
    }
    fchmod(fd, 0644);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    tempPath_.swap(temp);
    destination_.swap(dest);
    failed_ = false;
    return true;
}

bool Mp3File::Write(const std::vector<uint8_t>& bytes) {
    if (!ok()) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        QLOG_ERROR(VBMP3_ENCODE_LOG, "write %s: %s", destination_.c_str(), std::strerror(errno));
        failed_ = true;
    }
    return !failed_;
}

bool Mp3File::Commit(const std::vector<uint8_t>& tag) {
    if (!ok()) {
        Abort();
        return false;
    }
    bool good = true;
    if (!tag.empty())
        good = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0 &&
               std::fwrite(tag.data(), 1, tag.size(), file_) == tag.size();
    good = std::fflush(file_) == 0 && good;
    good = fsync(fileno(file_)) == 0 && good;
    good = std::fclose(file_) == 0 && good;
    file_ = nullptr;
    if (good) good = std::rename(tempPath_.c_str(), destination_.c_str()) == 0;
    if (!good)
        QLOG_ERROR(VBMP3_ENCODE_LOG, "write %s: %s", destination_.c_str(), std::strerror(errno));
    if (!good) unlink(tempPath_.c_str());
    tempPath_.clear();
    return good;
}

void Mp3File::Abort() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace vbmp3::encode
