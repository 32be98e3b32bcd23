// formats_bench: decoding the FFmpeg formats in libvbmp3 against the ffmpeg
// command decoding the same file (see README.md).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/music_wave.h"
#include "bench/common/proc_sample.h"
#include "libs/vbmp3/vbmp3.h"

namespace {

using quorvex::bench::Median;
using quorvex::bench::RunToEnd;

// Child: decodes FILE flat out, into the engine's null output (play) or
// into a WAVE file (convert), and exits.
int ChildDecode(const char* file, const char* wave) {
    vbmp3_init();
    InputInfo info;
    if (!vbmp3_open(file, &info)) return 1;
    if (wave ? !vbmp3_decodeWave(wave) : !vbmp3_play()) return 1;
    while (vbmp3_getState(nullptr) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    vbmp3_free();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--decode") == 0) return ChildDecode(argv[2], argc > 3 ? argv[3] : nullptr);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 240;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char tmpl[] = "/dev/shm/formats_bench_XXXXXX";
    char* made = mkdtemp(tmpl);
    if (!made) return 1;
    const std::string dir = made;
    const std::string self = quorvex::bench::SelfPath();
    const std::string wav = dir + "/music.wav";
    quorvex::bench::WriteMusicWave(wav, seconds);
    struct Format {
        const char* name;
        const char* file;
        std::vector<std::string> codec;
        bool noise = false;
    };
    const Format formats[] = {
        {"FLAC -8", "music.flac", {"-c:a", "flac", "-compression_level", "8"}},
        // Pink noise: the bit rate of dense music (the chords above pack tighter).
        {"FLAC noise", "noise.flac", {"-c:a", "flac"}, true},
        {"FLAC 24-bit", "music24.flac", {"-c:a", "flac", "-sample_fmt", "s32"}},
        {"Ogg Vorbis q5", "music.ogg", {"-c:a", "libvorbis", "-q:a", "5"}},
        {"Opus 128k", "music.opus", {"-c:a", "libopus", "-b:a", "128k"}},
        {"AAC 192k", "music.m4a", {"-c:a", "aac", "-b:a", "192k"}},
    };
    std::printf("decode only: whole processes, start-up included on both sides, %d interleaved rounds, medians\n",
                rounds);
    std::printf("  play: formats_bench --decode (vbmp3 into the engine's null output); convert: the same into a\n"
                "  WAVE file in /dev/shm; peer: ffmpeg -nostdin -v quiet [-threads 1] -i FILE -f null -;\n"
                "  play/ffmpeg above 1: we are faster\n");
    const std::vector<std::string> nullOut = {"QUORVEX_OUTPUT=null"};
    for (const Format& f : formats) {
        const std::string file = dir + "/" + f.file;
        std::vector<std::string> enc = {"ffmpeg", "-nostdin", "-v", "quiet", "-y"};
        if (f.noise) {
            enc.insert(enc.end(), {"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.4:r=44100:d=" + std::to_string(seconds),
                                   "-ac", "2"});
        } else {
            enc.insert(enc.end(), {"-i", wav});
        }
        enc.insert(enc.end(), f.codec.begin(), f.codec.end());
        enc.push_back(file);
        if (!RunToEnd(enc).ok) return 1;
        std::vector<double> play, conv, peer, peer1, playCpu, peerCpu, peer1Cpu;
        for (int r = 0; r < rounds; ++r) {
            auto a = RunToEnd({self, "--decode", file}, nullOut);
            auto c = RunToEnd({self, "--decode", file, dir + "/out.wav"});
            auto b = RunToEnd({"ffmpeg", "-nostdin", "-v", "quiet", "-i", file, "-f", "null", "-"});
            auto b1 = RunToEnd({"ffmpeg", "-nostdin", "-v", "quiet", "-threads", "1", "-i", file, "-f", "null", "-"});
            if (!a.ok || !b.ok || !b1.ok || !c.ok) return 1;
            peer1.push_back(b1.wall);
            peer1Cpu.push_back(b1.cpu);
            play.push_back(a.wall);
            playCpu.push_back(a.cpu);
            conv.push_back(c.wall);
            peer.push_back(b.wall);
            peerCpu.push_back(b.cpu);
        }
        const double pw = Median(play), cw = Median(conv), fw = Median(peer), f1 = Median(peer1);
        std::printf("  %-14s %4lld kbit/s: play %6.0f s/s (CPU %.3f s)  convert %6.0f s/s  ffmpeg %6.0f s/s (CPU %.3f s)"
                    "  ffmpeg -threads 1 %6.0f s/s (CPU %.3f s)  play/ffmpeg %.2f convert/ffmpeg %.2f\n",
                    f.name, static_cast<long long>(std::filesystem::file_size(file) * 8 / 1000 / seconds),
                    seconds / pw, Median(playCpu), seconds / cw, seconds / fw, Median(peerCpu), seconds / f1,
                    Median(peer1Cpu), fw / pw, fw / cw);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
