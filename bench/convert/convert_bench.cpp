// Conversion throughput against the command-line peers on the same files in
// the same run: MP3 -> WAVE (vbmp3_decodeWave vs `mpg123 -w`) and WAVE -> MP3
// (vbmp3_encode*, libgogo vs `lame` at the same bit rate and quality).
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "gogo.h"
#include "vbmp3.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A music-like stereo test signal: chords with vibrato, a bass line and noise.
bool WriteWave(const std::string& path, int seconds) {
    const int rate = 44100;
    const int64_t frames = static_cast<int64_t>(rate) * seconds;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t data = static_cast<uint32_t>(frames * 4);
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(data);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 0.02);
    const double chord[] = {261.6, 329.6, 392.0, 523.3};
    std::vector<int16_t> buf;
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double step = std::floor(t * 2);
        double l = 0, r = 0;
        for (int k = 0; k < 4; ++k) {
            double hz = chord[k] * (1 + 0.25 * std::fmod(step, 3)) *
                        (1 + 0.003 * std::sin(2 * M_PI * 5 * t));
            double v = 0.12 * std::sin(2 * M_PI * hz * t);
            l += v * (k % 2 ? 0.6 : 1.0);
            r += v * (k % 2 ? 1.0 : 0.6);
        }
        double bass = 0.25 * std::sin(2 * M_PI * (55 * (1 + std::fmod(step, 4) / 4)) * t);
        l += bass + noise(rng);
        r += bass + noise(rng);
        buf.push_back(static_cast<int16_t>(std::lround(std::fmax(-1, std::fmin(1, l)) * 32767)));
        buf.push_back(static_cast<int16_t>(std::lround(std::fmax(-1, std::fmin(1, r)) * 32767)));
    }
    std::fwrite(buf.data(), 2, buf.size(), f);
    return std::fclose(f) == 0;
}

double RunCommand(const std::string& cmd) {
    auto t = Clock::now();
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        return -1;
    }
    return Since(t);
}

double VbmpEncode(const std::string& src, const std::string& dst) {
    auto t = Clock::now();
    EncodeInfo info{};
    if (!vbmp3_encodeOpen(src.c_str(), &info) || !vbmp3_encodeStart(dst.c_str())) return -1;
    int32_t pos = 0, other = 0;
    while (vbmp3_getEncodeState(&pos, &other))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return other == 100 ? Since(t) : -1;
}

double GogoEncode(const std::string& src, const std::string& dst, int kbps) {
    auto t = Clock::now();
    MPGE_initializeWorkVB();
    MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, src.c_str());
    MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, dst.c_str());
    MPGE_setConfigureVB(MPGE_ITEM_OUTFREQ, 44100, nullptr);
    MPGE_setConfigureVB(MPGE_ITEM_MODE, 2, nullptr);
    MPGE_setConfigureVB(MPGE_ITEM_BITRATE, kbps, nullptr);
    if (MPGE_detectConfigureVB() != MPGE_OK) return -1;
    int32_t rc;
    while ((rc = MPGE_processFrameVB()) == MPGE_OK) {
    }
    MPGE_closeCoderVB();
    MPGE_endCoderVB();
    return rc == MPGE_FINISHED ? Since(t) : -1;
}

// The engine's calls, looked up at run time so that the bench also runs
// against a library without them.
template <typename F>
F* Engine(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

double VbmpDecode(const std::string& src, const std::string& dst) {
    auto open = Engine<decltype(vbmp3_open)>("vbmp3_open");
    auto close = Engine<decltype(vbmp3_close)>("vbmp3_close");
    auto decode = Engine<decltype(vbmp3_decodeWave)>("vbmp3_decodeWave");
    auto state = Engine<decltype(vbmp3_getState)>("vbmp3_getState");
    if (!open || !close || !decode || !state) return -1;
    auto t = Clock::now();
    InputInfo info{};
    close();
    if (!open(src.c_str(), &info)) return -1;
    decode(dst.c_str());
    int32_t sec = 0;
    auto until = Clock::now() + std::chrono::seconds(120);
    int32_t st;
    while ((st = state(&sec)) != 0 && Clock::now() < until) {
        if (st != 1 && Since(t) > 2) return -1;  // never started
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double s = Since(t);
    close();
    return st == 0 && access(dst.c_str(), R_OK) == 0 ? s : -1;
}

void Report(const char* what, double ours, double peer, const char* peerName, int seconds) {
    if (ours < 0 || peer < 0) {
        std::printf("%-34s not available (ours %.3f s, %s %.3f s)\n", what, ours, peerName, peer);
        return;
    }
    std::printf("%-34s %7.3f s (%5.0fx real time)  %s %7.3f s  speed ratio %.2f\n", what, ours,
                seconds / ours, peerName, peer, peer / ours);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    if (seconds <= 0) seconds = 120;
    char tmpl[] = "/tmp/convert_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    std::string wav = dir + "/in.wav";
    if (!WriteWave(wav, seconds)) return 1;
    if (auto init = Engine<decltype(vbmp3_init)>("vbmp3_init")) init();
    std::printf("%d s of 44.1 kHz stereo; CBR 192 kbit/s, LAME quality 3\n", seconds);

    double lame = RunCommand("lame --quiet -b 192 -q 3 '" + wav + "' '" + dir + "/lame.mp3'");
    double ours = VbmpEncode(wav, dir + "/vbmp3.mp3");
    Report("WAVE->MP3 vbmp3_encode", ours, lame, "lame", seconds);
    double gogo = GogoEncode(wav, dir + "/gogo.mp3", 192);
    Report("WAVE->MP3 libgogo", gogo, lame, "lame", seconds);

    std::string mp3 = dir + "/lame.mp3";
    double mpg = RunCommand("mpg123 -q -w '" + dir + "/mpg123.wav' '" + mp3 + "'");
    double dec = VbmpDecode(mp3, dir + "/vbmp3.wav");
    Report("MP3->WAVE vbmp3_decodeWave", dec, mpg, "mpg123 -w", seconds);

    if (auto release = Engine<decltype(vbmp3_free)>("vbmp3_free")) release();
    std::string cmd = "rm -rf '" + dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
