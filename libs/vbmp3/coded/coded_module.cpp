// libvbmp3_coded.so: the engine's source over FFmpeg's decoders (the media
// control's FFmpeg source), delivering stereo at the stream's rate, 16-bit
// or at the stream's own depth.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/coded_source.h"
#include "ffmpeg_source.h"
#include "mci.h"

namespace vbmp3::engine {
namespace {

class CodedSource : public Source {
public:
    CodedSource(std::unique_ptr<quorvex::mci::FfmpegSource> s, int64_t fileBytes) : s_(std::move(s)) {
        info_.rate = s_->rate();
        info_.bits = s_->bits();
        info_.channels = 2;
        info_.fileChannels = s_->channels();
        const int64_t ms = std::max<int64_t>(s_->lengthMs(), 0);
        info_.frames = s_->frameForMs(ms);
        // The average over the file: these codings vary their rate frame by frame.
        info_.bitRateKbps = ms > 0 ? static_cast<int>(std::min<int64_t>(fileBytes * 8 / ms, 1 << 20)) : 0;
    }

    long read(int16_t* out, long frames) override { return Stereo(out, s_->read(out, frames)); }
    long readWide(int32_t* out, long frames) override { return Stereo(out, s_->readWide(out, frames)); }

    bool seek(int64_t frame) override {
        return s_->seekFrame(std::clamp<int64_t>(frame, 0, info_.frames)) >= 0;
    }

private:
    // Mono was read into the first half of `out`: spread to stereo.
    template <typename T>
    long Stereo(T* out, long n) const {
        if (s_->channels() == 1)
            for (long i = n - 1; i >= 0; --i) out[2 * i] = out[2 * i + 1] = out[i];
        return n;
    }

    std::unique_ptr<quorvex::mci::FfmpegSource> s_;
};

}  // namespace
}  // namespace vbmp3::engine

extern "C" __attribute__((visibility("default"))) int quorvex_vbmp3_coded_open(
    const char* path, vbmp3::engine::Source** out) {
    try {
        struct stat st;
        if (!path || !out || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
        std::unique_ptr<quorvex::mci::Source> s;
        if (quorvex::mci::FfmpegSource::create(path, s) != MCI_OK || !s) return 0;
        if (s->channels() != 1 && s->channels() != 2) return 0;
        // create() makes nothing but FfmpegSource.
        std::unique_ptr<quorvex::mci::FfmpegSource> f(static_cast<quorvex::mci::FfmpegSource*>(s.release()));
        *out = new vbmp3::engine::CodedSource(std::move(f), st.st_size);
        return 1;
    } catch (...) {
        return 0;  // out of memory: the file is refused
    }
}
