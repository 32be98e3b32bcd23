// libvbmp3_coded.so: the engine's source over FFmpeg's decoders (the media
// control's FFmpeg source), delivering 16-bit stereo at the stream's rate.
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
    CodedSource(std::unique_ptr<quorvex::mci::Source> s, int64_t fileBytes) : s_(std::move(s)) {
        info_.rate = s_->rate();
        info_.channels = 2;
        info_.fileChannels = s_->channels();
        const int64_t ms = std::max<int64_t>(s_->lengthMs(), 0);
        info_.frames = s_->frameForMs(ms);
        // The average over the file: these codings vary their rate frame by frame.
        info_.bitRateKbps = ms > 0 ? static_cast<int>(std::min<int64_t>(fileBytes * 8 / ms, 1 << 20)) : 0;
    }

    long read(int16_t* out, long frames) override {
        if (s_->channels() == 2) return s_->read(out, frames);
        // Mono reads into the first half of `out`, then spreads to stereo.
        const long n = s_->read(out, frames);
        for (long i = n - 1; i >= 0; --i) out[2 * i] = out[2 * i + 1] = out[i];
        return n;
    }

    bool seek(int64_t frame) override {
        return s_->seekFrame(std::clamp<int64_t>(frame, 0, info_.frames)) >= 0;
    }

private:
    std::unique_ptr<quorvex::mci::Source> s_;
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
        *out = new vbmp3::engine::CodedSource(std::move(s), st.st_size);
        return 1;
    } catch (...) {
        return 0;  // out of memory: the file is refused
    }
}
