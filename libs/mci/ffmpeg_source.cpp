#include "ffmpeg_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "log.h"
#include "mci.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace quorvex::mci {

FfmpegSource::~FfmpegSource() {
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
    swr_free(&swr_);
    av_channel_layout_uninit(&inLayout_);
    avcodec_free_context(&dec_);
    avformat_close_input(&fmt_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    if (fd_ >= 0) ::close(fd_);
}

namespace {
// No single allocation of FFmpeg's may exceed this: a file's claimed chunk
// sizes (a WAVE "LIST" entry of 1.4 GB in a 2.4 KB file) are allocated
// before they are read. Audio never needs blocks this large; pictures and
// tags above it are dropped. The limit holds for the whole process.
constexpr size_t kMaxFfmpegBlock = size_t(64) << 20;

// FFmpeg's own messages through our log: its errors as warnings (a refusal
// after them says what failed), warnings and notes at debug level.
void SayFfmpeg(void* avcl, int level, const char* format, va_list args) {
    const log::Level ours = level <= AV_LOG_ERROR ? log::Level::Warning : log::Level::Debug;
    if (level > AV_LOG_INFO || !log::Enabled(ours, "mci")) return;
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line2(avcl, level, format, args, line, sizeof line, &printPrefix);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n > 0) log::Write(ours, "mci", "ffmpeg: %s", line);
}

constexpr int kIoBuffer = 32 * 1024;

int ReadFile(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    ssize_t n;
    do n = ::read(fd, buf, static_cast<size_t>(size));
    while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<int>(n) : n == 0 ? AVERROR_EOF : AVERROR(errno);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// The rate DSD streams are decoded to.
constexpr int kDsdRate = 88200;

bool IsDsd(AVCodecID id) {
    return id == AV_CODEC_ID_DSD_LSBF || id == AV_CODEC_ID_DSD_MSBF ||
           id == AV_CODEC_ID_DSD_LSBF_PLANAR || id == AV_CODEC_ID_DSD_MSBF_PLANAR;
}

// Says why FFmpeg does not play path; the result for an unplayable file.
int Refuse(const std::string& path, const char* what, int error = 0) {
    char why[AV_ERROR_MAX_STRING_SIZE] = "";
    if (error < 0) av_strerror(error, why, sizeof why);
    QLOG_ERROR("mci", "ffmpeg: %s: %s%s%s", path.c_str(), what, *why ? ": " : "", why);
    return MCI_ERR_INVALID_FILE;
}
}  // namespace

int FfmpegSource::create(const std::string& path, std::unique_ptr<Source>& out) {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback(SayFfmpeg);
        av_max_alloc(kMaxFfmpegBlock);
    });
    std::unique_ptr<FfmpegSource> s(new FfmpegSource);
    // A local file only, read through our descriptor; the name (with the
    // "file:" prefix, so that "concat:a|b" names no protocol) only hints the
    // format, and the whitelist keeps playlist formats (HLS, concat lists)
    // from reaching out to other protocols.
    // A regular file only, opened without waiting (a FIFO must not hang us).
    s->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat file {};
    if (s->fd_ < 0 || fstat(s->fd_, &file) != 0 || !S_ISREG(file.st_mode))
        return Refuse(path, "cannot open", AVERROR(s->fd_ < 0 ? errno : EINVAL));
    posix_fadvise(s->fd_, 0, 0, POSIX_FADV_RANDOM);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (buffer) s->io_ = avio_alloc_context(buffer, kIoBuffer, 0, &s->fd_, ReadFile, nullptr, SeekFile);
    if (!s->io_) av_free(buffer);
    if (s->io_) s->fmt_ = avformat_alloc_context();
    if (!s->fmt_) return MCI_ERR_OUT_OF_MEMORY;
    s->fmt_->pb = s->io_;
    s->fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Audio streams name their parameters in their first packets: half a
    // second of analysis, not FFmpeg's default 5 s (some 400 KB of a FLAC).
    s->fmt_->max_analyze_duration = AV_TIME_BASE / 2;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&s->fmt_, ("file:" + path).c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (opened < 0) return Refuse(path, "cannot open", opened);
    if (const int r = avformat_find_stream_info(s->fmt_, nullptr); r < 0)
        return Refuse(path, "no stream information", r);
    const AVCodec* codec = nullptr;
    s->stream_ = av_find_best_stream(s->fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (s->stream_ < 0 || !codec) return Refuse(path, "no audio stream FFmpeg decodes", s->stream_);
    AVStream* st = s->fmt_->streams[s->stream_];
    s->dec_ = avcodec_alloc_context3(codec);
    if (!s->dec_ || avcodec_parameters_to_context(s->dec_, st->codecpar) < 0)
        return Refuse(path, "no decoder context");
    if (const int r = avcodec_open2(s->dec_, codec, nullptr); r < 0)
        return Refuse(path, "cannot open the decoder", r);
    if (s->dec_->sample_rate <= 0 || s->dec_->ch_layout.nb_channels <= 0)
        return Refuse(path, "no sample rate or channels");
    s->rate_ = s->dec_->sample_rate;
    s->channels_ = s->dec_->ch_layout.nb_channels == 1 ? 1 : 2;
    const int raw = s->dec_->bits_per_raw_sample;
    if (av_get_packed_sample_fmt(s->dec_->sample_fmt) == AV_SAMPLE_FMT_S32)
        s->bits_ = raw > 16 && raw <= 32 ? raw : 32;
    if (IsDsd(codec->id)) {
        // DSD's decoders give float at 1/8 of the bit rate (352.8 kHz for
        // DSD64): resampled to 88.2 kHz, 24 bits kept.
        s->rate_ = kDsdRate;
        s->bits_ = 24;
    }

    if (!s->setUpConverter(s->dec_->ch_layout, s->dec_->sample_rate, s->dec_->sample_fmt))
        return Refuse(path, "no sample converter for its format");
    s->pkt_ = av_packet_alloc();
    s->frame_ = av_frame_alloc();
    if (!s->pkt_ || !s->frame_) return MCI_ERR_OUT_OF_MEMORY;

    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        s->lengthMs_ = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
    else if (s->fmt_->duration != AV_NOPTS_VALUE && s->fmt_->duration > 0)
        s->lengthMs_ = av_rescale(s->fmt_->duration, 1000, AV_TIME_BASE);
    else
        s->lengthMs_ = s->scanLengthMs();
    // The first decoded frame must prove the stream decodes.
    if (s->seekFrame(0) < 0 || s->pending_.empty())
        return Refuse(path, "its first frame does not decode");
    out = std::move(s);
    return MCI_OK;
}

// The converter from what the decoder gives (this layout, rate and sample
// format) to what we deliver (our channels and rate, 16 or 32 bits). A stream may
// change its format at any frame (an AAC frame of one channel after two):
// each frame is checked, and the converter set up again for it.
bool FfmpegSource::setUpConverter(const AVChannelLayout& layout, int rate, int format) {
    swr_free(&swr_);
    av_channel_layout_uninit(&inLayout_);
    inRate_ = 0;
    if (layout.nb_channels <= 0 || rate <= 0 || format < 0 ||
        av_channel_layout_copy(&inLayout_, &layout) < 0)
        return false;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels_);
    const AVSampleFormat outFormat = bits_ > 16 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
    const int ok = swr_alloc_set_opts2(&swr_, &outLayout, outFormat, rate_, &inLayout_,
                                       AVSampleFormat(format), rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (ok < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        return false;
    }
    inRate_ = rate;
    inFormat_ = format;
    return true;
}

// Length from the packets' time stamps, for containers that state none.
int64_t FfmpegSource::scanLengthMs() {
    AVStream* st = fmt_->streams[stream_];
    int64_t end = 0;
    AVPacket* pkt = av_packet_alloc();
    if (!pkt) return 0;
    while (av_read_frame(fmt_, pkt) >= 0) {
        if (pkt->stream_index == stream_ && pkt->pts != AV_NOPTS_VALUE)
            end = std::max(end, pkt->pts + pkt->duration);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return av_rescale_q(end, st->time_base, AVRational{1, 1000});
}

int64_t FfmpegSource::seekFrame(int64_t frame) {
    AVStream* st = fmt_->streams[stream_];
    frame = std::max<int64_t>(frame, 0);
    const int64_t start = originPts_ != AV_NOPTS_VALUE       ? originPts_
                          : st->start_time != AV_NOPTS_VALUE ? st->start_time
                                                             : 0;
    // Seek to a packet at or before the target, then decode up to it. A
    // demuxer that lands after the target is asked again from earlier.
    for (int64_t back : {int64_t(0), int64_t(rate_), int64_t(-1)}) {
        const int64_t aim = back < 0 ? 0 : std::max<int64_t>(frame - back, 0);
        const int64_t ts = start + av_rescale_q(aim, AVRational{1, rate_}, st->time_base);
        if (av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(fmt_, stream_, INT64_MIN, ts, ts, 0) < 0 && aim != 0)
            continue;
        avcodec_flush_buffers(dec_);
        if (swr_) swr_init(swr_);
        pending_.clear();
        pendingPos_ = 0;
        pendingFrame_ = 0;
        eof_ = false;
        failed_ = false;
        skipTo_ = frame;
        if (!decodeMore()) return failed_ ? -1 : frame;  // the target is the end
        if (pendingFrame_ <= frame || aim == 0) return pendingFrame_;
    }
    return -1;
}

bool FfmpegSource::decodeMore() {
    AVStream* st = fmt_->streams[stream_];
    while (!failed_) {
        int r = avcodec_receive_frame(dec_, frame_);
        if (r == 0) {
            // Time stamps count from the first decoded frame: some containers
            // (ASF) stamp it later than their start time.
            const int64_t pts = frame_->best_effort_timestamp;
            if (originPts_ == AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE) originPts_ = pts;
            int64_t at = pts != AV_NOPTS_VALUE
                             ? av_rescale_q(pts - originPts_, st->time_base, AVRational{1, rate_})
                             : pendingFrame_;
            if (skipTo_ < 0) at = pendingFrame_;  // keep counting once positioned
            if ((frame_->sample_rate != inRate_ || frame_->format != inFormat_ ||
                 av_channel_layout_compare(&frame_->ch_layout, &inLayout_) != 0) &&
                !setUpConverter(frame_->ch_layout, frame_->sample_rate, frame_->format)) {
                av_frame_unref(frame_);
                failed_ = true;
                return false;
            }
            const int outMax = swr_get_out_samples(swr_, frame_->nb_samples);
            const size_t frameBytes = sampleBytes() * size_t(channels_);
            std::vector<uint8_t> buf(size_t(std::max(outMax, 0)) * frameBytes);
            uint8_t* dst = buf.data();
            const int n =
                swr_convert(swr_, &dst, outMax, const_cast<const uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
            av_frame_unref(frame_);
            if (n < 0) {
                failed_ = true;
                return false;
            }
            buf.resize(size_t(n) * frameBytes);
            if (skipTo_ >= 0) {
                // Decode and discard up to the exact target of the seek.
                const int64_t drop = std::clamp<int64_t>(skipTo_ - at, 0, n);
                if (at + n <= skipTo_) continue;
                buf.erase(buf.begin(), buf.begin() + drop * int64_t(frameBytes));
                at += drop;
                skipTo_ = -1;
            }
            if (buf.empty()) continue;
            pending_ = std::move(buf);
            pendingPos_ = 0;
            pendingFrame_ = at;
            return true;
        }
        if (r == AVERROR_EOF) {
            eof_ = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            failed_ = true;
            return false;
        }
        r = av_read_frame(fmt_, pkt_);
        if (r < 0) {
            avcodec_send_packet(dec_, nullptr);  // drain
            continue;
        }
        if (pkt_->stream_index == stream_) {
            r = avcodec_send_packet(dec_, pkt_);
            // A damaged packet is skipped; the stream goes on.
            (void)r;
        }
        av_packet_unref(pkt_);
    }
    return false;
}

long FfmpegSource::read(int16_t* out, long maxFrames) { return readAs(out, maxFrames); }

long FfmpegSource::readWide(int32_t* out, long maxFrames) { return readAs(out, maxFrames); }

template <typename T>
long FfmpegSource::readAs(T* out, long maxFrames) {
    long done = 0;
    while (done < maxFrames) {
        if (pendingPos_ >= pendingSamples() && (eof_ || !decodeMore())) break;
        const long avail = long((pendingSamples() - pendingPos_) / channels_);
        const long n = std::min(avail, maxFrames - done);
        const uint8_t* from = pending_.data() + pendingPos_ * sampleBytes();
        T* to = out + done * channels_;
        const size_t count = size_t(n) * channels_;
        if (sizeof(T) == sampleBytes()) {
            std::memcpy(to, from, count * sizeof(T));
        } else if (sizeof(T) == 2) {
            for (size_t i = 0; i < count; ++i) {  // the top 16 bits
                int32_t v;
                std::memcpy(&v, from + 4 * i, 4);
                to[i] = T(v >> 16);
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                int16_t v;
                std::memcpy(&v, from + 2 * i, 2);
                to[i] = T(uint32_t(uint16_t(v)) << 16);
            }
        }
        pendingPos_ += count;
        pendingFrame_ += n;
        done += n;
    }
    if (done == 0 && failed_) return -1;
    return done;
}

}  // namespace quorvex::mci
