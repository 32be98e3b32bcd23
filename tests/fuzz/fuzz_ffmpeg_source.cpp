// The media control's FFmpeg source: open, read, seek to the middle and the
// end, read again. The file name's extension (a hint to FFmpeg's probing)
// comes from the last byte.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "ffmpeg_source.h"
#include "fuzz_support.h"

using namespace quorvex;

namespace {

void Quiet(void*, int, const char*, va_list) {}

void Render(mci::Source& s, long frames) {
    static std::vector<int16_t> buf(2 * 1024);
    while (frames > 0) {
        const long n = s.read(buf.data(), std::min<long>(frames, 1024));
        if (n <= 0) break;
        frames -= n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_callback(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"in.wav", "in.wma", "in.aac", "in.ogg", "in.flac",
                                         "in.m4a", "in.mp3", "in"};
    const char* name = kNames[size ? data[size - 1] % 8 : 0];
    const std::string path = fuzz::WriteInput(name, data, size);
    std::unique_ptr<mci::Source> source;
    if (mci::FfmpegSource::create(path, source) != 0 || !source) return 0;
    if (source->channels() != 1 && source->channels() != 2) fuzz::Fail("channel count");
    const int64_t end = source->frameForMs(std::max<int64_t>(source->lengthMs(), 0));
    Render(*source, 8192);
    for (int64_t at : {end / 2, end, int64_t(0)}) {
        source->seekFrame(at);
        Render(*source, 4096);
    }
    return 0;
}
