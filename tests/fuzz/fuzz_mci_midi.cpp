// The media control's MIDI source: a file opened with a soundfont, rendered
// for a short while at its start, after a seek to the middle and near its end.
// The soundfont is a tiny one made here (one preset, a looped 256-sample
// wave) so that loading it costs little; QUORVEX_FUZZ_SOUNDFONT names
// another.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "midi_source.h"

using namespace quorvex;

namespace {

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(i < 4 ? v >> (8 * i) : 0);
    return s;
}

std::string Chunk(const std::string& id, const std::string& data) {
    return id + Le(static_cast<uint32_t>(data.size()), 4) + data + (data.size() % 2 ? "\0" : "");
}

std::string List(const std::string& type, const std::string& chunks) {
    return Chunk("LIST", type + chunks);
}

std::string Name(const char* name) {
    std::string s(name);
    s.resize(20, '\0');
    return s;
}

// A SoundFont 2 file: preset 0 of bank 0 plays instrument 0, which loops
// sample 0 over every key.
std::string TinySoundfont() {
    std::string samples;
    for (int i = 0; i < 256; ++i) samples += Le(static_cast<uint16_t>((i % 32 - 16) * 1000), 2);
    samples += std::string(46 * 2, '\0');
    const std::string info = List("INFO", Chunk("ifil", Le(2, 2) + Le(1, 2)) +
                                              Chunk("isng", std::string("EMU8000\0", 8)) +
                                              Chunk("INAM", std::string("fuzz\0\0", 6)));
    const std::string sdta = List("sdta", Chunk("smpl", samples));
    const std::string pdta = List(
        "pdta",
        Chunk("phdr", Name("p") + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 12) + Name("EOP") +
                          Le(0, 2) + Le(0, 2) + Le(1, 2) + Le(0, 12)) +
            Chunk("pbag", Le(0, 2) + Le(0, 2) + Le(1, 2) + Le(0, 2)) +
            Chunk("pmod", std::string(10, '\0')) +
            Chunk("pgen", Le(41, 2) + Le(0, 2) + Le(0, 4)) +
            Chunk("inst", Name("i") + Le(0, 2) + Name("EOI") + Le(1, 2)) +
            Chunk("ibag", Le(0, 2) + Le(0, 2) + Le(2, 2) + Le(0, 2)) +
            Chunk("imod", std::string(10, '\0')) +
            Chunk("igen", Le(54, 2) + Le(1, 2) + Le(53, 2) + Le(0, 2) + Le(0, 4)) +
            Chunk("shdr", Name("s") + Le(0, 4) + Le(256, 4) + Le(8, 4) + Le(248, 4) +
                              Le(44100, 4) + Le(60, 1) + Le(0, 1) + Le(0, 2) + Le(1, 2) +
                              Name("EOS") + std::string(26, '\0')));
    const std::string body = "sfbk" + info + sdta + pdta;
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string Soundfont() {
    const char* env = std::getenv("QUORVEX_FUZZ_SOUNDFONT");
    if (env && *env) return env;
    return fuzz::WriteInput("tiny.sf2", TinySoundfont());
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
