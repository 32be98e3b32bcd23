// The gapless join, measured: makes the two halves of one piece, plays them
// through libvbmp3 (vbmp3_play on the first, vbmp3_queueNext on the second),
// and measures a recording of any player against the piece. run.sh drives it
// beside mpg123 and Audacious on a private sound server.
//
//   gapless_bench make DIR             DIR/piece.raw (s16le stereo 44.1 kHz), DIR/a.wav, DIR/b.wav
//   gapless_bench play FIRST SECOND    plays the two joined, to the end
//   gapless_bench measure DIR REC.raw  where the second half lies in the recording
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/sound_server/join_analysis.h"
#include "vbmp3.h"

namespace {

constexpr int kRate = 44100;
constexpr long kPiece = 6L * kRate;
constexpr long kCut = 3L * kRate + 777;  // no MP3 (1152) nor FLAC (4096) frame boundary

bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.data(), v.size() * 2);
    return v;
}

int Make(const std::string& dir) {
    const auto piece = quorvex::join::Piece(kPiece, kRate);
    const std::string raw(reinterpret_cast<const char*>(piece.data()), piece.size() * 2);
    const bool ok = WriteFile(dir + "/piece.raw", raw) &&
                    WriteFile(dir + "/a.wav", quorvex::join::PcmWave(piece, 0, kCut, kRate)) &&
                    WriteFile(dir + "/b.wav", quorvex::join::PcmWave(piece, kCut, kPiece - kCut, kRate));
    std::printf("piece %ld frames, cut at %ld\n", kPiece, kCut);
    return ok ? 0 : 1;
}

int Play(const char* first, const char* second) {
    vbmp3_init();
    InputInfo info{};
    if (vbmp3_open(first, &info) != 1 || vbmp3_play() != 1) {
        std::fprintf(stderr, "cannot play %s (error %d)\n", first, vbmp3_getLastErrorNo());
        return 1;
    }
    if (vbmp3_queueNext(second, &info) != 1) {
        std::fprintf(stderr, "cannot queue %s (error %d)\n", second, vbmp3_getLastErrorNo());
        return 1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (vbmp3_getState(nullptr) == 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("track number %d\n", vbmp3_getTrackNumber());
    vbmp3_free();
    return 0;
}

int Measure(const std::string& dir, const std::string& rec) {
    const auto piece = ReadRaw(dir + "/piece.raw");
    const auto heard = ReadRaw(rec);
    if (piece.size() != static_cast<size_t>(2 * kPiece) || heard.size() < piece.size()) {
        std::fprintf(stderr, "recording too short (%zu frames)\n", heard.size() / 2);
        return 1;
    }
    // Wide enough for a join a tenth of a second off either way.
    const auto m = quorvex::join::MeasureJoin(heard, piece, kCut, kRate / 10);
    std::printf("join %+6ld  (first half's end %+ld corr %.3f, second half's start %+ld corr %.3f)\n",
                m.shift - m.firstEndShift, m.firstEndShift, m.firstCorr, m.shift, m.corr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "make" && argc == 3) return Make(argv[2]);
    if (cmd == "play" && argc == 4) return Play(argv[2], argv[3]);
    if (cmd == "measure" && argc == 4) return Measure(argv[2], argv[3]);
    std::fprintf(stderr, "usage: gapless_bench make DIR | play FIRST SECOND | measure DIR REC.raw\n");
    return 2;
}
