// Any audio FFmpeg reads (WMA, WAVE in every coding, ...), decoded to
// 16-bit PCM at the stream's own rate, mono or stereo. Streams of more than
// 16 bits (24-bit FLAC, WavPack, ALAC, PCM) can also be read whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

namespace quorvex::mci {

class FfmpegSource : public Source {
  public:
    ~FfmpegSource() override;
    // Returns an mci result number (0, or 296 when there is no decodable audio).
    static int create(const std::string& path, std::unique_ptr<Source>& out);

    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    int64_t lengthMs() const override { return lengthMs_; }
    int64_t seekFrame(int64_t frame) override;
    // The top 16 bits of each sample.
    long read(int16_t* out, long maxFrames) override;
    // The stream's samples as 32-bit, their bits from the top (a 16-bit
    // stream's in the upper half).
    long readWide(int32_t* out, long maxFrames);
    // Bits per sample the stream holds: 24 or 32 for integer codings of
    // that depth, else 16 (lossy codings decode to float: 16).
    int bits() const { return bits_; }

  private:
    FfmpegSource() = default;
    // Decodes the next frame into pending_; false at the end or on failure.
    bool decodeMore();
    int64_t scanLengthMs();
    bool setUpConverter(const AVChannelLayout& layout, int rate, int format);

    AVFormatContext* fmt_ = nullptr;
    // The file, read through our own descriptor: FFmpeg's reads are placed
    // (probing, seeking), so the kernel does no read-ahead for it.
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVChannelLayout inLayout_{};  // what swr_ converts from
    int inRate_ = 0;
    int inFormat_ = -1;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    int64_t lengthMs_ = 0;
    int bits_ = 16;
    bool eof_ = false;
    bool failed_ = false;
    // Converted frames not yet read: 16-bit samples, or 32-bit when bits_ > 16.
    std::vector<uint8_t> pending_;
    size_t sampleBytes() const { return bits_ > 16 ? 4 : 2; }
    size_t pendingSamples() const { return pending_.size() / sampleBytes(); }
    template <typename T>
    long readAs(T* out, long maxFrames);
    size_t pendingPos_ = 0;          // in samples
    int64_t pendingFrame_ = 0;       // frame index of pending_[pendingPos_]
    int64_t skipTo_ = -1;            // after a seek: drop frames before this
    int64_t originPts_ = INT64_MIN;  // time stamp of the first frame (AV_NOPTS_VALUE: unknown)
};

}  // namespace quorvex::mci
