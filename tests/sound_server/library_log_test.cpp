// The libraries' log on stderr, through their C interfaces and a private
// PulseAudio server: a real failure (a missing file, a refused device) says
// its component's line; normal use (probing, stopping what is not open, a
// whole play, an encode) says nothing unless QUORVEX_LOG asks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "gogo.h"
#include "mci.h"
#include "mci_fixtures.h"
#include "pulse_server.h"
#include "tests/vbmp3_engine/fixtures.h"
#include "vbmp3.h"

namespace quorvex::testing {
namespace {

namespace fx = fixtures;
constexpr int kRate = PrivatePulseServer::kRate;

// What body writes on stderr.
std::string Stderr(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Waits until done() (5 s at most).
bool Within5s(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class LibraryLog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new PrivatePulseServer;
        std::string why;
        ASSERT_TRUE(server_->Start(&why)) << why;
        server_->UseInThisProcess();
        for (const char* name : {"QUORVEX_ALSA_DEVICE", "QUORVEX_OUTPUT", "QUORVEX_LOG"})
            unsetenv(name);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override {
        unsetenv("QUORVEX_ALSA_DEVICE");
        unsetenv("QUORVEX_LOG");
    }
    std::string Write(const std::string& name, const std::string& data) {
        const std::string path = dir_.file(name);
        fx::WriteAll(path, data);
        return path;
    }
    // Half a second of a 440 Hz tone as 16-bit stereo WAVE.
    std::string Tone(const std::string& name) {
        return Write(name, fx::Wave(fx::Tone(440, 0.3, kRate), kRate / 2, kRate, 2, 16));
    }

    static PrivatePulseServer* server_;
    mcitest::TempDir dir_;
};
PrivatePulseServer* LibraryLog::server_ = nullptr;

TEST_F(LibraryLog, Vbmp3SaysAFailedOpenAndARefusedDeviceAndNothingOfAWholePlay) {
    ASSERT_EQ(vbmp3_init(), 1);
    const std::string wav = Tone("tone.wav");
    const std::string mp3 = dir_.file("tone.mp3");
    ASSERT_TRUE(fx::Lame(wav, mp3, "-b 128"));
    const std::string text = Write("notes.txt", "not audio at all\n");
    const std::string missing = dir_.file("missing.mp3");
    InputInfo info{};

    std::string err = Stderr([&] { EXPECT_EQ(vbmp3_open(missing.c_str(), &info), 0); });
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_OPEN_FILE);
    EXPECT_EQ(err, "vbmp3: open " + missing + ": No such file or directory\n");

    setenv("QUORVEX_ALSA_DEVICE", "no_such_device", 1);
    err = Stderr([&] {
        ASSERT_EQ(vbmp3_open(mp3.c_str(), &info), 1);
        EXPECT_EQ(vbmp3_play(), 0);
    });
    unsetenv("QUORVEX_ALSA_DEVICE");
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_DEVICE);
    EXPECT_TRUE(Has(err,
                    "audio: cannot open the sound output (44100 Hz, 2 channels): "
                    "snd_pcm_open(no_such_device): "))
        << err;
    EXPECT_TRUE(Has(err, "vbmp3: play " + mp3 + ": no sound output\n")) << err;

    // Normal use: a probe of a file that is not audio, pausing what does not
    // play, a play to the end.
    err = Stderr([&] {
        EXPECT_EQ(vbmp3_getFileType(text.c_str()), -1);
        EXPECT_EQ(vbmp3_pause(), 0);
        ASSERT_EQ(vbmp3_open(mp3.c_str(), &info), 1);
        ASSERT_EQ(vbmp3_play(), 1);
        EXPECT_TRUE(Within5s([] { return vbmp3_getState(nullptr) == 0; }));
        vbmp3_close();
    });
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NONE);
    EXPECT_EQ(err, "");

    // Asked for, the probe says why at debug level.
    setenv("QUORVEX_LOG", "vbmp3", 1);
    err = Stderr([&] { vbmp3_getFileType(text.c_str()); });
    EXPECT_EQ(err, "vbmp3: debug: file type of " + text + ": not a stream this library decodes\n");
    vbmp3_free();
}

TEST_F(LibraryLog, MciSaysAFailedCommandAndNothingOfWholePlays) {
    const std::string missing = dir_.file("missing.wma");
    std::string err = Stderr([&] {
        EXPECT_EQ(mciSendString(("open \"" + missing + "\" alias song").c_str(), nullptr, 0),
                  MCI_ERR_FILE_NOT_FOUND);
    });
    EXPECT_EQ(err, "mci: open \"" + missing + "\" alias song: no such file or CD track (275)\n");

    const std::string wav = Tone("tone.wav");
    setenv("QUORVEX_ALSA_DEVICE", "no_such_device", 1);
    err = Stderr([&] {
        ASSERT_EQ(mciSendString(("open \"" + wav + "\" alias song").c_str(), nullptr, 0), MCI_OK);
        EXPECT_EQ(mciSendString("play song from 0", nullptr, 0), MCI_ERR_HARDWARE);
        EXPECT_EQ(mciSendString("close song", nullptr, 0), MCI_OK);
    });
    unsetenv("QUORVEX_ALSA_DEVICE");
    EXPECT_TRUE(Has(err, "audio: cannot open the sound output")) << err;
    EXPECT_TRUE(Has(err, "mci: play song from 0: the sound output or the medium failed (262)\n"))
        << err;

    // Normal use: stop and close before anything is open (as before every
    // open), then a WAVE through FFmpeg and a MIDI file through FluidSynth.
    const std::string mid = dir_.file("song.mid");
    mcitest::writeFile(
        mid,
        mcitest::smf(
            0, 480,
            {mcitest::TrackBuilder().event(0, {0x90, 60, 100}).event(240, {0x80, 60, 0}).end(0)}));
    err = Stderr([&] {
        EXPECT_EQ(mciSendString("stop song", nullptr, 0), MCI_ERR_INVALID_DEVICE_NAME);
        EXPECT_EQ(mciSendString("close song", nullptr, 0), MCI_ERR_INVALID_DEVICE_NAME);
        for (const std::string& open : {"open \"" + wav + "\" alias song",
                                        "open \"" + mid + "\" type sequencer alias song"}) {
            ASSERT_EQ(mciSendString(open.c_str(), nullptr, 0), MCI_OK) << open;
            ASSERT_EQ(mciSendString("play song from 0", nullptr, 0), MCI_OK);
            EXPECT_TRUE(Within5s([] {
                char mode[32];
                mciSendString("status song mode", mode, sizeof mode);
                return std::string(mode) == "stopped";
            })) << open;
            EXPECT_EQ(mciSendString("close song", nullptr, 0), MCI_OK);
        }
    });
    EXPECT_EQ(err, "");
}

TEST_F(LibraryLog, GogoSaysAMissingSourceAndNothingOfAWholeEncode) {
    const auto encode = [](const std::string& src, const std::string& dst) {
        EXPECT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
        EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, src.c_str()), MPGE_OK);
        EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, dst.c_str()), MPGE_OK);
        int32_t r = MPGE_detectConfigureVB();
        for (int calls = 0; r == MPGE_OK && calls < 10000; ++calls) r = MPGE_processFrameVB();
        MPGE_endCoderVB();
        return r;
    };
    const std::string missing = dir_.file("missing.wav");
    std::string err =
        Stderr([&] { EXPECT_EQ(encode(missing, dir_.file("a.mp3")), MPGE_ERR_SOURCE); });
    EXPECT_EQ(err, "gogo: open " + missing + ": No such file or directory\n");

    const std::string wav = Tone("tone.wav");
    err = Stderr([&] { EXPECT_EQ(encode(wav, dir_.file("tone.mp3")), MPGE_FINISHED); });
    EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace quorvex::testing
