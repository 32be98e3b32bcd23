// The media control's MIDI source: a file opened with a soundfont, rendered
// for a short while at its start, after a seek to the middle and near its end.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "midi_source.h"

using namespace quorvex;

namespace {

std::string Soundfont() {
    const char* env = std::getenv("QUORVEX_FUZZ_SOUNDFONT");
    return env && *env ? env : "/usr/share/sounds/sf2/default-GM.sf2";
}

// Renders at most `frames` frames from where the source stands.
void Render(mci::Source& s, long frames) {
    static std::vector<int16_t> buf(2 * 1024);
    while (frames > 0) {
        const long n = s.read(buf.data(), std::min<long>(frames, 1024));
        if (n <= 0) break;
        frames -= n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string soundfont = Soundfont();
    const std::string path = fuzz::WriteInput("song.mid", data, size);
    std::unique_ptr<mci::Source> source;
    if (mci::MidiSource::create(path, soundfont, source) != 0 || !source) return 0;
    const int64_t end = source->frameForMs(source->lengthMs());
    Render(*source, 2048);
    for (int64_t at : {end / 2, end - 1024, end, end + 1}) {
        if (source->seekFrame(std::max<int64_t>(at, 0)) < 0) fuzz::Fail("seek failed");
        Render(*source, 1024);
    }
    return 0;
}
