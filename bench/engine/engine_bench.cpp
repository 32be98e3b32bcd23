// engine_bench: decode throughput and real-time playback CPU of the vbmp3
// engine, each as a ratio against the mpg123 command on the same file in
// the same run. See README.md.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "alsa_test_config.h"
#include "vbmp3.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double CpuSelf() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs a command; returns its wall time and (through cpu) its CPU seconds.
double RunTimed(const std::string& cmd, double* cpu) {
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    double wall = Since(t0);
    if (cpu) *cpu = u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
    return wall;
}

// Music-like stereo: a chord with vibrato, a bass line and some noise.
void WriteMusicWave(const std::string& path, int seconds) {
    const int rate = 44100;
    long frames = static_cast<long>(rate) * seconds;
    std::ofstream f(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    put32(static_cast<uint32_t>(36 + frames * 4));
    f.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    f.write("data", 4);
    put32(static_cast<uint32_t>(frames * 4));
    uint32_t seed = 7;
    const double pi = 3.14159265358979;
    std::vector<int16_t> buf;
    buf.reserve(2 * 4096);
    for (long i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        int bar = static_cast<int>(t / 2) % 4;
        const double roots[4] = {220, 174.6, 196, 261.6};
        double r = roots[bar] * (1 + 0.003 * std::sin(2 * pi * 5 * t));
        double chord = 0.15 * (std::sin(2 * pi * r * t) + std::sin(2 * pi * r * 1.26 * t) + std::sin(2 * pi * r * 1.5 * t));
        double bass = 0.25 * std::sin(2 * pi * roots[bar] / 2 * t) * (0.6 + 0.4 * std::sin(2 * pi * 2 * t));
        seed = seed * 1664525u + 1013904223u;
        double noise = ((seed >> 8) / double(1 << 24) - 0.5) * 0.06;
        double l = chord + bass + noise, rr = chord * 0.9 + bass + noise;
        buf.push_back(static_cast<int16_t>(std::lrint(std::clamp(l, -1.0, 1.0) * 32000)));
        buf.push_back(static_cast<int16_t>(std::lrint(std::clamp(rr, -1.0, 1.0) * 32000)));
        if (buf.size() == buf.capacity()) {
            f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 2));
            buf.clear();
        }
    }
    f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 2));
}

bool WaitEnd(double limit) {
    auto t0 = Clock::now();
    int32_t sec;
    while (vbmp3_getState(&sec) != 0) {
        if (Since(t0) > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 120;
    int playSeconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
    char tmpl[] = "/tmp/engine_bench_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    quorvex::testing::AlsaTestConfig alsa = quorvex::testing::WriteAlsaTestConfig(dir);
    std::string wav = dir + "/music.wav", mp3 = dir + "/music.mp3";
    WriteMusicWave(wav, seconds);
    if (RunTimed("lame --quiet -b 192 '" + wav + "' '" + mp3 + "'", nullptr) <= 0) return 1;
    vbmp3_init();
    InputInfo info;

    // 1. Decode throughput: MP3 -> PCM into ALSA's null device, flat out.
    setenv("QUORVEX_ALSA_DEVICE", "qtest_null", 1);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        if (!vbmp3_open(mp3.c_str(), &info)) return 1;
        auto t0 = Clock::now();
        if (!vbmp3_play()) return 1;
        WaitEnd(600);
        best = std::min(best, Since(t0));
    }
    double peer = 1e9;
    for (int run = 0; run < 3; ++run) peer = std::min(peer, RunTimed("mpg123 -q -t '" + mp3 + "'", nullptr));
    std::printf("decode throughput (%d s MP3, 192 kbit/s, best of 3)\n", seconds);
    std::printf("  vbmp3 play -> null : %8.1f s of audio per second\n", seconds / best);
    std::printf("  mpg123 -t          : %8.1f s of audio per second\n", seconds / peer);
    std::printf("  ratio vbmp3/mpg123 : %8.2f (above 1: we are faster)\n\n", peer / best);

    // 1b. The same at each decode quality (half and quarter rate decode at
    //     the full rate and resample).
    std::printf("decode throughput by quality (best of 3)\n");
    const char* qualityNames[3] = {"full   ", "half   ", "quarter"};
    for (int q = 0; q < 3; ++q) {
        const int32_t opt[3] = {q, 0, 24000};
        vbmp3_setDecodeOption(opt);
        double bestQ = 1e9;
        for (int run = 0; run < 3; ++run) {
            if (!vbmp3_open(mp3.c_str(), &info)) return 1;
            auto t0 = Clock::now();
            if (!vbmp3_play()) return 1;
            WaitEnd(600);
            bestQ = std::min(bestQ, Since(t0));
        }
        std::printf("  %s (%5d Hz)   : %8.1f s of audio per second\n", qualityNames[q], info.sampleRate,
                    seconds / bestQ);
    }
    const int32_t fullQuality[3] = {0, 0, 24000};
    vbmp3_setDecodeOption(fullQuality);
    std::printf("\n");

    // 2. CPU per second of real-time playback, equaliser on, into the paced
    //    test device; mpg123 plays the same file into the same device.
    const int32_t rock[10] = {20, 50, 0, -20, 30, 10, -20, 50, 30, 10};
    vbmp3_setEqualizer(rock);
    setenv("QUORVEX_ALSA_DEVICE", "qtest_paced", 1);
    if (!vbmp3_open(mp3.c_str(), &info)) return 1;
    double c0 = CpuSelf();
    auto t0 = Clock::now();
    if (!vbmp3_play()) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(playSeconds));
    double ours = (CpuSelf() - c0) / Since(t0);
    // 3. Cost of the analysis calls while playing.
    int32_t l[256], r[256];
    auto a0 = Clock::now();
    for (int i = 0; i < 2000; ++i) vbmp3_getWave(l, r);
    double waveUs = Since(a0) / 2000 * 1e6;
    a0 = Clock::now();
    for (int i = 0; i < 2000; ++i) vbmp3_getSpectrum(l, r);
    double specUs = Since(a0) / 2000 * 1e6;
    vbmp3_stop();
    vbmp3_setEqualizer(nullptr);
    double peerCpu = 0;
    double peerWall = RunTimed("timeout -s INT " + std::to_string(playSeconds) + " mpg123 -q -o alsa -a qtest_paced '" + mp3 +
                                   "' || true",
                               &peerCpu);
    double theirs = peerCpu / peerWall;
    std::printf("real-time playback CPU (%d s, 44.1 kHz stereo)\n", playSeconds);
    std::printf("  vbmp3, equaliser on : %6.2f ms CPU per second\n", ours * 1000);
    std::printf("  mpg123, plain       : %6.2f ms CPU per second\n", theirs * 1000);
    std::printf("  ratio vbmp3/mpg123  : %6.2f (below 1: we use less)\n\n", theirs > 0 ? ours / theirs : 0.0);
    std::printf("analysis calls while playing\n");
    std::printf("  vbmp3_getWave       : %6.1f us per call\n", waveUs);
    std::printf("  vbmp3_getSpectrum   : %6.1f us per call\n", specUs);
    vbmp3_close();
    vbmp3_free();
    std::filesystem::remove_all(dir);
    return 0;
}
