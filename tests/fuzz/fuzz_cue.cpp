// CD images: a .cue sheet (read by libcdio's BIN/CUE driver) over a small
// disc.bin of 8 sectors beside it (the driver reads the .bin named after
// the sheet), its table of contents and the audio read through the
// CD source from the start, the middle, the end and past it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cd_disc.h"
#include "cd_source.h"
#include "fuzz_support.h"

using namespace quorvex;

namespace {

constexpr int kBinSectors = 8;

void Render(mci::Source& s, long frames) {
    static std::vector<int16_t> buf(2 * 1024);
    while (frames > 0) {
        const long want = std::min<long>(frames, 1024);
        const long n = s.read(buf.data(), want);
        if (n > want) quorvex::fuzz::Fail("read more frames than asked");
        if (n <= 0) break;
        frames -= n;
    }
}

}  // namespace

// libcdio 2.1's BIN/CUE driver leaks the FILE line's name when a sheet
// names a file but no track (the open fails); a few bytes per failed open.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcdio.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string bin(size_t(kBinSectors) * mci::kCdSectorBytes, '\0');
    for (size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<char>(i * 7);
    fuzz::WriteInput("disc.bin", bin);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("disc.cue", data, size);
    int error = 0;
    std::unique_ptr<mci::CdDisc> disc = mci::CdDisc::open(path, &error);
    if (!disc) return 0;
    for (const mci::CdTrackInfo& t : disc->tracks())
        if (t.sectors < 0 || disc->track(t.number) == nullptr) fuzz::Fail("track table");
    mci::CdSource source(std::move(disc));
    const int64_t end = source.frameForMs(std::max<int64_t>(source.lengthMs(), 0));
    Render(source, 4096);
    for (int64_t at : {end / 2, end - 100, end, end + 5000, int64_t(0)}) {
        source.seekFrame(at);
        Render(source, 2048);
    }
    return 0;
}
