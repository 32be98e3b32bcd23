// engine_bench: decode throughput and real-time playback CPU of the vbmp3
// engine, each as a ratio against the mpg123 command on the same file in
// the same run, both sides timed as whole processes. See README.md.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "alsa_test_config.h"
#include "bench/common/music_wave.h"
#include "bench/common/proc_sample.h"
#include "vbmp3.h"

namespace {

using quorvex::bench::Clock;
using quorvex::bench::Median;
using quorvex::bench::Since;
using quorvex::bench::WriteMusicWave;

bool WaitEnd(double limit) {
    auto t0 = Clock::now();
    int32_t sec;
    while (vbmp3_getState(&sec) != 0) {
        if (Since(t0) > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const int32_t kRock[10] = {20, 50, 0, -20, 30, 10, -20, 50, 30, 10};

// Child: decodes FILE at QUALITY flat out (the engine's null output, the
// counterpart of mpg123 -t) and exits.
int ChildDecode(const char* file, int quality) {
    vbmp3_init();
    const int32_t opt[3] = {quality, 0, 24000};
    vbmp3_setDecodeOption(opt);
    InputInfo info;
    if (!vbmp3_open(file, &info) || !vbmp3_play()) return 1;
    if (!WaitEnd(600)) return 1;
    vbmp3_free();
    return 0;
}

// Child: plays FILE into $QUORVEX_ALSA_DEVICE until killed; eq: the ROCK
// preset; analysis: wave and spectrum fetched every 40 ms, as the display
// does at its fastest.
int ChildPlay(const char* file, bool eq, bool analysis) {
    vbmp3_init();
    if (eq) vbmp3_setEqualizer(kRock);
    InputInfo info;
    if (!vbmp3_open(file, &info) || !vbmp3_play()) return 1;
    int32_t l[256], r[256], sec;
    // Without analysis the main thread wakes rarely, as mpg123's does.
    while (vbmp3_getState(&sec) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(analysis ? 40 : 1000));
        if (analysis) {
            vbmp3_getWave(l, r);
            vbmp3_getSpectrum(l, r);
        }
    }
    vbmp3_free();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--decode") == 0) return ChildDecode(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    if (argc >= 5 && std::strcmp(argv[1], "--play") == 0)
        return ChildPlay(argv[2], std::atoi(argv[3]) != 0, std::atoi(argv[4]) != 0);
    int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 240;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    int playRounds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 3;
    char tmpl[] = "/tmp/engine_bench_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    // One unlocked paced device per player, so that all of them play at once.
    std::string extra;
    for (int i = 0; i < 8; ++i) extra += "pcm.bench_paced_" + std::to_string(i) + " { type qtest }\n";
    quorvex::testing::WriteAlsaTestConfig(dir, extra);
    const std::string self = quorvex::bench::SelfPath();
    std::string wav = dir + "/music.wav", cbr = dir + "/cbr.mp3", vbr = dir + "/vbr.mp3";
    std::string wav60 = dir + "/music60.wav", mp3_60 = dir + "/play60.mp3";
    WriteMusicWave(wav, seconds);
    WriteMusicWave(wav60, 60);
    if (!quorvex::bench::RunToEnd({"lame", "--quiet", "-b", "192", wav, cbr}).ok ||
        !quorvex::bench::RunToEnd({"lame", "--quiet", "-V", "2", wav, vbr}).ok ||
        !quorvex::bench::RunToEnd({"lame", "--quiet", "-b", "192", wav60, mp3_60}).ok)
        return 1;

    // 1. Decode only, whole process against whole process (start-up, library
    //    loading and exit included on both sides), interleaved A B A B.
    std::printf("decode only: whole processes, start-up included on both sides, %d interleaved rounds, medians\n",
                rounds);
    std::printf("  ours: engine_bench --decode (vbmp3 into the engine's null output); peer: mpg123 -q -t\n");
    const std::vector<std::string> nullOut = {"QUORVEX_OUTPUT=null"};
    for (const auto& [name, file] : {std::pair<const char*, std::string>{"CBR 192", cbr}, {"VBR -V2", vbr}}) {
        std::vector<double> ourWall, ourCpu, peerWall, peerCpu;
        for (int r = 0; r < rounds; ++r) {
            auto a = quorvex::bench::RunToEnd({self, "--decode", file, "0"}, nullOut);
            auto b = quorvex::bench::RunToEnd({"mpg123", "-q", "-t", file});
            if (!a.ok || !b.ok) return 1;
            ourWall.push_back(a.wall);
            ourCpu.push_back(a.cpu);
            peerWall.push_back(b.wall);
            peerCpu.push_back(b.cpu);
        }
        double ow = Median(ourWall), pw = Median(peerWall);
        std::printf("  %s, %d s: vbmp3 %7.1f s/s (%.3f s, CPU %.3f s)  mpg123 -t %7.1f s/s (%.3f s, CPU %.3f s)  "
                    "ratio %.3f (above 1: we are faster)\n",
                    name, seconds, seconds / ow, ow, Median(ourCpu), seconds / pw, pw, Median(peerCpu), pw / ow);
    }
    std::printf("\n");

    // 1b. Each decode quality (half and quarter rate decode at the full rate
    //     and resample), whole processes; no peer.
    std::printf("decode only by quality (whole processes, CBR file, median of %d)\n", rounds);
    const char* qualityNames[3] = {"full   ", "half   ", "quarter"};
    for (int q = 0; q < 3; ++q) {
        std::vector<double> wall;
        for (int r = 0; r < rounds; ++r) {
            auto a = quorvex::bench::RunToEnd({self, "--decode", cbr, std::to_string(q)}, nullOut);
            if (!a.ok) return 1;
            wall.push_back(a.wall);
        }
        std::printf("  %s : %8.1f s of audio per second\n", qualityNames[q], seconds / Median(wall));
    }
    std::printf("\n");

    // 2. Real-time playback into the paced test device: every player is a
    //    whole process started at the same moment on its own paced device;
    //    CPU from /proc over seconds 5-55 (start-up left out on all sides).
    if (playRounds > 0) {
        struct Player {
            const char* name;
            std::vector<std::string> argv;
            std::vector<double> cpu, mem;
        };
        std::vector<Player> players = {
            {"mpg123 -o alsa", {"mpg123", "-q", "-o", "alsa", "-a", "bench_paced_0", mp3_60}, {}, {}},
            {"vbmp3 plain", {self, "--play", mp3_60, "0", "0"}, {}, {}},
            {"vbmp3 equaliser (ROCK)", {self, "--play", mp3_60, "1", "0"}, {}, {}},
            {"vbmp3 + wave/spectrum per 40 ms", {self, "--play", mp3_60, "0", "1"}, {}, {}},
            {"vbmp3 equaliser + wave/spectrum", {self, "--play", mp3_60, "1", "1"}, {}, {}},
        };
        for (int r = 0; r < playRounds; ++r) {
            std::vector<pid_t> pids;
            auto start = Clock::now();
            for (size_t i = 0; i < players.size(); ++i)
                pids.push_back(quorvex::bench::Spawn(
                    players[i].argv, {"QUORVEX_ALSA_DEVICE=bench_paced_" + std::to_string(i)}));
            auto res = quorvex::bench::MeasureSteady(pids, start, 5, 55);
            for (size_t i = 0; i < players.size(); ++i) {
                players[i].cpu.push_back(res[i].cpuMsPerSecond);
                players[i].mem.push_back(res[i].peakMiB);
            }
        }
        std::printf("real-time playback, 60 s MP3 (44.1 kHz stereo, 192 kbit/s) into the paced test PCM\n");
        std::printf("  whole processes started together, CPU over seconds 5-55 (start-up out on every side), "
                    "median of %d rounds\n", playRounds);
        double peer = Median(players[0].cpu);
        for (const Player& p : players)
            std::printf("  %-34s %6.2f ms CPU per audio second (%4.2fx mpg123), peak %5.1f MiB\n", p.name,
                        Median(p.cpu), peer > 0 ? Median(p.cpu) / peer : 0.0, Median(p.mem));
        std::printf("\n");
    }

    // 3. Cost of the analysis calls while playing (in-process; no peer).
    vbmp3_init();
    InputInfo info;
    setenv("QUORVEX_ALSA_DEVICE", "bench_paced_0", 1);
    if (!vbmp3_open(mp3_60.c_str(), &info) || !vbmp3_play()) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int32_t l[256], r[256];
    auto a0 = Clock::now();
    for (int i = 0; i < 2000; ++i) vbmp3_getWave(l, r);
    double waveUs = Since(a0) / 2000 * 1e6;
    a0 = Clock::now();
    for (int i = 0; i < 2000; ++i) vbmp3_getSpectrum(l, r);
    double specUs = Since(a0) / 2000 * 1e6;
    vbmp3_stop();
    std::printf("analysis calls while playing (in-process)\n");
    std::printf("  vbmp3_getWave       : %6.1f us per call\n", waveUs);
    std::printf("  vbmp3_getSpectrum   : %6.1f us per call\n", specUs);
    vbmp3_close();
    vbmp3_free();
    std::filesystem::remove_all(dir);
    return 0;
}
