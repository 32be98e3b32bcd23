// The decoder library's sources (MPEG through libmpg123, RIFF, PCM WAVE) at
// every decode quality: open with the length measured, read, seek to the
// middle, near the end, past the end and back to the start, reading a little
// after each.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/source.h"
#include "fuzz_support.h"

using namespace quorvex;

namespace {

constexpr long kBlock = 1152;

void Read(vbmp3::engine::Source& s, int blocks) {
    static std::vector<int16_t> buf(2 * kBlock);
    for (int i = 0; i < blocks; ++i) {
        const long n = s.read(buf.data(), kBlock);
        if (n > kBlock) fuzz::Fail("read more frames than asked");
        if (n <= 0) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("in.mp3", data, size);
    for (int quality = 0; quality < 3; ++quality) {
        vbmp3::engine::Container kind = vbmp3::engine::Container::None;
        auto source = vbmp3::engine::OpenSource(path, quality, &kind, true);
        if (!source) continue;
        const vbmp3::engine::SourceInfo info = source->info();
        if (info.channels != 1 && info.channels != 2) fuzz::Fail("channel count");
        if (info.rate <= 0 || info.frames < 0) fuzz::Fail("rate or length");
        Read(*source, 8);
        for (int64_t at : {info.frames / 2, info.frames - 100, info.frames, info.frames + 5000,
                           int64_t(0)}) {
            source->seek(std::max<int64_t>(at, 0));
            Read(*source, 4);
        }
    }
    return 0;
}
