// ReplayGain as heard: FLAC files tagged by metaflac, played by libvbmp3
// one into the next through a private PulseAudio server and recorded from
// its monitor. Track mode evens out two tracks 6 dB apart, album mode keeps
// their difference, a boost never clips.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "pulse_server.h"
#include "tests/vbmp3_engine/engine_calls.h"
#include "vbmp3.h"

namespace quorvex::testing {
namespace {

constexpr int kRate = PrivatePulseServer::kRate;
constexpr long kLength = 2L * kRate;

double Db(double x) { return 20 * std::log10(std::max(x, 1e-9)); }

class ReplayGainLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        unsetenv("QUORVEX_ALSA_DEVICE");
        fixtures::ResetEngine();
    }
    void TearDown() override {
        vbmp3_close();
        vbmp3_setReplayGainMode(0, 0, 0);
        fixtures::ResetEngine();
    }
    // A FLAC file of a tone at `amp` with the metaflac tags given.
    std::string Tagged(const std::string& name, double hz, double amp, const std::string& tags) {
        const std::string wav = server.dir() + "/" + name + ".wav", flac = server.dir() + "/" + name + ".flac";
        fixtures::WriteAll(wav, fixtures::Wave(fixtures::Tone(hz, amp, kRate), kLength, kRate, 2, 16));
        EXPECT_TRUE(fixtures::Run("ffmpeg -v error -y -i '" + wav + "' -c:a flac '" + flac + "'"));
        if (!tags.empty()) {
            EXPECT_TRUE(fixtures::Run("metaflac " + tags + " '" + flac + "'"));
        }
        return flac;
    }
    // Plays the files one into the next; the recording.
    std::vector<int16_t> Play(const std::string& first, const std::string& next = {}) {
        auto rec = server.Record();
        InputInfo info{};
        EXPECT_EQ(vbmp3_open(first.c_str(), &info), 1) << first;
        EXPECT_EQ(vbmp3_play(), 1);
        if (!next.empty()) {
            EXPECT_EQ(vbmp3_queueNext(next.c_str(), &info), 1) << next;
        }
        EXPECT_TRUE(fixtures::WaitEnd(20));
        return rec.Stop();
    }
    // RMS in dBFS of both channels of seconds [from, to) after the sound starts.
    static double Level(const std::vector<int16_t>& lr, double from, double to) {
        size_t start = 0;
        while (2 * start + 1 < lr.size() && std::abs(lr[2 * start]) < 300 && std::abs(lr[2 * start + 1]) < 300) ++start;
        const size_t a = start + static_cast<size_t>(from * kRate), n = static_cast<size_t>((to - from) * kRate);
        EXPECT_LE(2 * (a + n), lr.size()) << "the recording is too short";
        const double rms = std::hypot(fixtures::Rms(lr, a, n, 0), fixtures::Rms(lr, a, n, 1)) / std::sqrt(2.0);
        return Db(rms / 32768);
    }

    PrivatePulseServer server;
};

// Two tracks 6 dB apart whose track gains bring both to the same level and
// whose album gain is shared; the second follows the first gaplessly.
TEST_F(ReplayGainLevels, TrackModeEvensOutAlbumModeKeepsTheDifference) {
    const std::string loud = Tagged("loud", 440, 0.5,
                                    "--set-tag='REPLAYGAIN_TRACK_GAIN=-8.00 dB' --set-tag=REPLAYGAIN_TRACK_PEAK=0.5 "
                                    "--set-tag='REPLAYGAIN_ALBUM_GAIN=-5.00 dB' --set-tag=REPLAYGAIN_ALBUM_PEAK=0.5");
    const std::string quiet = Tagged("quiet", 660, 0.25,
                                     "--set-tag='REPLAYGAIN_TRACK_GAIN=-1.98 dB' --set-tag=REPLAYGAIN_TRACK_PEAK=0.25 "
                                     "--set-tag='REPLAYGAIN_ALBUM_GAIN=-5.00 dB' --set-tag=REPLAYGAIN_ALBUM_PEAK=0.5");
    const double loudDb = Db(0.5 / std::sqrt(2.0));  // the tone's RMS as stored
    struct Case {
        int mode;
        double loudGain;    // dB the loud track gets
        double difference;  // loud minus quiet, dB
    } cases[] = {{0, 0, 6.02}, {1, -8.0, 0.0}, {2, -5.0, 6.02}};
    for (const Case& c : cases) {
        ASSERT_EQ(vbmp3_setReplayGainMode(c.mode, 0, 0), 1);
        const std::vector<int16_t> heard = Play(loud, quiet);
        const double a = Level(heard, 0.3, 1.7), b = Level(heard, 2.3, 3.7);
        EXPECT_NEAR(a - b, c.difference, 0.5) << "mode " << c.mode;
        EXPECT_NEAR(a, loudDb + c.loudGain, 0.5) << "mode " << c.mode;
    }
}

// The pre-amps: one for files with a gain, one for files without.
TEST_F(ReplayGainLevels, PreampsForFilesWithAndWithoutAGain) {
    const std::string tagged = Tagged("tagged", 440, 0.25, "--set-tag='REPLAYGAIN_TRACK_GAIN=-3.00 dB'");
    const std::string plain = Tagged("plain", 440, 0.25, "");
    const double stored = Db(0.25 / std::sqrt(2.0));
    ASSERT_EQ(vbmp3_setReplayGainMode(1, 40, -60), 1);  // +4 dB, -6 dB
    EXPECT_NEAR(Level(Play(tagged), 0.3, 1.7), stored - 3 + 4, 0.5);
    EXPECT_NEAR(Level(Play(plain), 0.3, 1.7), stored - 6, 0.5);
    EXPECT_EQ(vbmp3_setReplayGainMode(3, 0, 0), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_ARGUMENT);
    EXPECT_EQ(vbmp3_setReplayGainMode(1, 121, 0), 0);
}

// A boost that would take the tone past full scale: held at its peak when
// the peak is known, caught by the limiter when not; never a clipped sample.
TEST_F(ReplayGainLevels, AGainThatWouldClipPlaysUnclipped) {
    for (const char* peak : {"--set-tag=REPLAYGAIN_TRACK_PEAK=0.9", ""}) {
        const std::string f = Tagged("hot", 440, 0.9, std::string("--set-tag='REPLAYGAIN_TRACK_GAIN=+10.00 dB' ") + peak);
        ASSERT_EQ(vbmp3_setReplayGainMode(1, 0, 0), 1);
        const std::vector<int16_t> heard = Play(f);
        ASSERT_GT(heard.size(), static_cast<size_t>(2 * kRate));
        const int16_t top = *std::max_element(heard.begin(), heard.end(),
                                              [](int16_t x, int16_t y) { return std::abs(x) < std::abs(y); });
        const long clipped = std::count_if(heard.begin(), heard.end(), [](int16_t s) { return s >= 32767 || s <= -32767; });
        EXPECT_EQ(clipped, 0) << (*peak ? "with a peak" : "without a peak");
        // Louder than stored (0.9 of full scale), up to the limiter's ceiling.
        EXPECT_GT(std::abs(top), 0.93 * 32768) << peak;
    }
}

}  // namespace
}  // namespace quorvex::testing
