// CPU cost of MIDI playback with the soundfont libmci finds: rendering
// alone, and whole playback through mciSendString into ALSA's null device.
// Usage: mci_bench [seconds of music, default 60]
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mci.h"
#include "midi_source.h"
#include "soundfont.h"

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void vlq(std::vector<uint8_t>& v, uint32_t x) {
    std::vector<uint8_t> b{uint8_t(x & 0x7f)};
    while (x >>= 7) b.insert(b.begin(), uint8_t(0x80 | (x & 0x7f)));
    v.insert(v.end(), b.begin(), b.end());
}

// A busy General MIDI arrangement at 120 bpm: four-note chords (strings),
// a bass line, a melody with pitch bends and drums, eighth notes.
std::vector<uint8_t> song(int seconds) {
    std::vector<uint8_t> t;
    auto ev = [&](uint32_t delta, std::initializer_list<uint8_t> b) {
        vlq(t, delta);
        t.insert(t.end(), b);
    };
    ev(0, {0xc0, 48});
    ev(0, {0xc1, 33});
    ev(0, {0xc2, 0});
    ev(0, {0xb0, 91, 80});
    const int eighths = seconds * 4;
    const uint8_t chords[4][4] = {
        {48, 52, 55, 60}, {45, 48, 52, 57}, {41, 45, 48, 53}, {43, 47, 50, 55}};
    for (int i = 0; i < eighths; ++i) {
        const uint8_t* c = chords[(i / 8) % 4];
        if (i % 8 == 0)
            for (int k = 0; k < 4; ++k) ev(0, {0x90, c[k], 70});
        ev(0, {0x91, uint8_t(c[0] - 12), 90});
        ev(0, {0x92, uint8_t(c[i % 4] + 12 + (i % 3) * 2), 100});
        ev(0, {0xe2, 0, uint8_t(64 + (i % 5))});
        ev(0, {0x99, uint8_t(i % 2 ? 42 : 36), 100});
        ev(240, {0x81, uint8_t(c[0] - 12), 0});
        ev(0, {0x82, uint8_t(c[i % 4] + 12 + (i % 3) * 2), 0});
        ev(0, {0x89, uint8_t(i % 2 ? 42 : 36), 0});
        if (i % 8 == 7)
            for (int k = 0; k < 4; ++k) ev(0, {0x80, c[k], 0});
    }
    ev(0, {0xff, 0x2f, 0});
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                              0,   0,   1,   0x01, 0xe0, 'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) f.push_back(uint8_t(t.size() >> s));
    f.insert(f.end(), t.begin(), t.end());
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    char dir[] = "/tmp/mci_bench_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string path = std::string(dir) + "/bench.mid";
    {
        const std::vector<uint8_t> data = song(seconds);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    const std::string sf = quorvex::mci::findSoundfont();
    std::printf("soundfont: %s\n", sf.empty() ? "(none found)" : sf.c_str());
    if (sf.empty()) return 1;

    // 1. Rendering alone.
    double c0 = cpuSeconds(), w0 = wallSeconds();
    std::unique_ptr<quorvex::mci::Source> src;
    if (quorvex::mci::MidiSource::create(path, sf, src) != 0) return 1;
    const double openMs = (wallSeconds() - w0) * 1000;
    src->seekFrame(0);
    std::vector<int16_t> buf(2048 * 2);
    long frames = 0;
    c0 = cpuSeconds();
    for (long n; (n = src->read(buf.data(), 2048)) > 0;) frames += n;
    const double audio = double(frames) / src->rate();
    const double renderCpu = cpuSeconds() - c0;
    std::printf("open (parse + soundfont load): %.1f ms\n", openMs);
    std::printf("render: %.1f s of audio, %.2f ms CPU per second of audio (%.0fx real time)\n",
                audio, renderCpu * 1000 / audio, audio / renderCpu);

    // 2. Whole playback through the C interface into ALSA's null device.
    setenv("QUORVEX_ALSA_DEVICE", "null", 1);
    const std::string open = "open \"" + path + "\" type sequencer alias MediaFile";
    if (mciSendString(open.c_str(), nullptr, 0) != 0) return 1;
    c0 = cpuSeconds();
    w0 = wallSeconds();
    if (mciSendString("play MediaFile from 0", nullptr, 0) != 0) return 1;
    char mode[32] = "";
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mciSendString("status MediaFile mode", mode, sizeof mode);
    } while (std::strcmp(mode, "playing") == 0);
    const double playCpu = cpuSeconds() - c0;
    std::printf("mci playback to null: %.2f ms CPU per second of audio (%.1f s wall for %.1f s)\n",
                playCpu * 1000 / audio, wallSeconds() - w0, audio);
    mciSendString("close MediaFile", nullptr, 0);
    std::remove(path.c_str());
    rmdir(dir);
    return 0;
}
