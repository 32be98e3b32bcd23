// The playback engine of libvbmp3 through its C calls, playing into test
// ALSA devices (instant file capture, real-time paced, with latency, busy).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "alsa_test_config.h"
#include "fixtures.h"
#include "vbmp3.h"

namespace {

using namespace fixtures;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Env {
    std::string dir;
    quorvex::testing::AlsaTestConfig alsa;
    std::map<std::string, std::string> files;  // fixture name -> path
};
Env* g_env = nullptr;

const std::string& F(const std::string& name) { return g_env->files.at(name); }

void Device(const char* name) { setenv("QUORVEX_ALSA_DEVICE", name, 1); }

// Waits until the engine reports the end; false on timeout.
bool WaitEnd(double seconds) {
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int32_t sec = 0;
    while (Clock::now() < until) {
        if (vbmp3_getState(&sec) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

[[maybe_unused]] void Sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

[[maybe_unused]] int32_t Pos() {
    int32_t sec = -1;
    vbmp3_getState(&sec);
    return sec;
}

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_env = new Env;
        char tmpl[] = "/tmp/vbmp3_engine_XXXXXX";
        g_env->dir = mkdtemp(tmpl);
        g_env->alsa = quorvex::testing::WriteAlsaTestConfig(g_env->dir);
        auto add = [](const std::string& name, const std::string& data) {
            std::string p = g_env->dir + "/" + name;
            WriteAll(p, data);
            g_env->files[name] = p;
        };
        auto path = [](const std::string& name) {
            std::string p = g_env->dir + "/" + name;
            g_env->files[name] = p;
            return p;
        };
        // Tones and noise.
        Signal mix = [](int c, long i) {
            return 0.3 * std::sin(2 * kPi * 440 * i / 44100.0 + c) + 0.2 * std::sin(2 * kPi * 3100 * i / 44100.0);
        };
        add("tone44.wav", Wave(mix, 44100 * 4, 44100, 2, 16));
        uint32_t seed = 1;
        Signal noise = [seed](int, long) mutable {
            seed = seed * 1664525u + 1013904223u;
            return ((seed >> 8) / double(1 << 24) - 0.5) * 0.8;
        };
        add("noise44.wav", Wave(noise, 44100 * 3, 44100, 2, 16));
        add("mono44.wav", Wave(Tone(1000, 0.5, 44100), 44100 * 3, 44100, 1, 16));
        add("pcm8_mono_22k.wav", Wave(Tone(500, 0.5, 22050), 22050 * 2, 22050, 1, 8));
        add("pcm24_48k.wav", Wave(Tone(700, 0.5, 48000), 48000 * 2, 48000, 2, 24));
        add("pcm16_11k.wav", Wave(Tone(300, 0.5, 11025), 11025 * 2, 11025, 2, 16));
        add("sine1k_fs.wav", Wave(Tone(1000, 1.0, 44100), 44100 * 3, 44100, 2, 16));
        add("sine1k_m20.wav", Wave(Tone(1000, 0.1, 44100), 44100 * 3, 44100, 2, 16));
        add("long44.wav", Wave(mix, 44100 * 8, 44100, 2, 16));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("cbr128.mp3"), "-b 128"));
        ASSERT_TRUE(Lame(F("noise44.wav"), path("vbr.mp3"), "-V 2"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("mpeg2_22k.mp3"), "--resample 22.05 -b 64"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("mpeg25_8k.mp3"), "--resample 8 -b 16"));
        ASSERT_TRUE(Lame(F("mono44.wav"), path("mono.mp3"), "-m m -b 64"));
        ASSERT_TRUE(Lame(F("long44.wav"), path("long.mp3"), "-b 128"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("tagged.mp3"),
                         "-b 128 --add-id3v2 --pad-id3v2 --tt Titel --ta Artiste --tl Album"));
        std::string cbr = ReadAll(F("cbr128.mp3"));
        add("rmp.rmp", Rmp(cbr));
        add("wavemp3.wav", WaveMp3(cbr, 44100, 2));
        add("truncated.mp3", cbr.substr(0, cbr.size() / 2 + 77));
        add("empty.mp3", "");
        std::string rnd;
        for (int i = 0; i < 100000; ++i) rnd.push_back(static_cast<char>(noise(0, i) * 300));
        add("random.mp3", rnd);
        add("text.wav", "RIFF\x10\0\0\0WAVEjunk");
        vbmp3_init();
    }
    static void TearDownTestSuite() {
        vbmp3_close();
        vbmp3_free();
        fs::remove_all(g_env->dir);
        delete g_env;
    }
    void SetUp() override {
        vbmp3_init();
        vbmp3_setPitch(100);
        vbmp3_setStepPitch(1, 5);
        vbmp3_setEqualizer(nullptr);
        const int32_t full[3] = {0, 0, 24000};
        vbmp3_setDecodeOption(full);
        Device("qtest_fast");
    }
    void TearDown() override {
        vbmp3_stop();
        vbmp3_close();
    }

    // Plays a file to the end into the instant capture device.
    static std::vector<int16_t> PlayFast(const std::string& file, InputInfo* info = nullptr) {
        InputInfo local;
        Device("qtest_fast");
        EXPECT_EQ(vbmp3_open(file.c_str(), info ? info : &local), 1) << file;
        EXPECT_EQ(vbmp3_play(), 1);
        EXPECT_TRUE(WaitEnd(20));
        vbmp3_stop();
        return ReadRaw(g_env->alsa.fastPath);
    }
};

// ---- typing and opening ----

TEST_F(EngineTest, TypesAndOpenRecords) {
    struct Case {
        const char* file;
        int32_t flags;  // container flags expected (tag bits masked off)
        int rate;
        int kbps;       // -1: do not check
        int sec;
    };
    const Case cases[] = {
        {"cbr128.mp3", 0, 44100, 128, 4},
        {"vbr.mp3", 0, 44100, 0, 3},
        {"mpeg2_22k.mp3", 0, 22050, 64, 4},
        {"mpeg25_8k.mp3", 0, 8000, 16, 4},
        {"mono.mp3", 0, 44100, 64, 3},
        {"rmp.rmp", VBMP3_FT_RMP, 44100, 128, 4},
        {"wavemp3.wav", VBMP3_FT_WAVE_MPEG, 44100, 128, 4},
        {"tone44.wav", VBMP3_FT_PCM, 44100, 1411, 4},
        {"pcm8_mono_22k.wav", VBMP3_FT_PCM, 22050, 176, 2},
        {"pcm24_48k.wav", VBMP3_FT_PCM, 48000, 2304, 2},
    };
    const int32_t mask = VBMP3_FT_RMP | VBMP3_FT_WAVE_MPEG | VBMP3_FT_PCM;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int32_t t = vbmp3_getFileType(F(c.file).c_str());
        ASSERT_GE(t, 0);
        EXPECT_EQ(t & mask, c.flags);
        InputInfo info;
        memset(&info, 0x55, sizeof info);
        ASSERT_EQ(vbmp3_open(F(c.file).c_str(), &info), 1);
        EXPECT_EQ(info.sampleRate, c.rate);
        if (c.kbps >= 0) {
            EXPECT_EQ(info.bitRate, c.kbps);
        }
        EXPECT_EQ(info.totalSec, c.sec);
        if (c.flags == VBMP3_FT_PCM) {
            EXPECT_STREQ(info.title, "WAVE_FORMAT_PCM");
        }
        EXPECT_EQ(info.artist[127], 0);
    }
    for (const char* bad : {"truncated.mp3"}) {
        EXPECT_GE(vbmp3_getFileType(F(bad).c_str()), 0) << bad;  // still decodable
    }
    for (const char* bad : {"empty.mp3", "random.mp3", "text.wav"}) {
        SCOPED_TRACE(bad);
        EXPECT_LT(vbmp3_getFileType(F(bad).c_str()), 0);
        InputInfo info;
        EXPECT_EQ(vbmp3_open(F(bad).c_str(), &info), 0);
        EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_FORMAT);
        EXPECT_EQ(vbmp3_play(), 0);
        EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_OPEN);
    }
    EXPECT_LT(vbmp3_getFileType((g_env->dir + "/missing.mp3").c_str()), 0);
    EXPECT_LT(vbmp3_getFileType(nullptr), 0);
    InputInfo info;
    EXPECT_EQ(vbmp3_open((g_env->dir + "/missing.mp3").c_str(), &info), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_OPEN_FILE);
}

TEST_F(EngineTest, QualityHalvesAndQuartersTheRateOfMpegOnly) {
    const int32_t rows[3][3] = {{0, 0, 24000}, {1, 0, 24000}, {2, 0, 24000}};
    for (int q = 0; q < 3; ++q) {
        vbmp3_setDecodeOption(rows[q]);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 1);
        EXPECT_EQ(info.sampleRate, 44100 >> q);
        EXPECT_EQ(info.totalSec, 4);
        ASSERT_EQ(vbmp3_open(F("tone44.wav").c_str(), &info), 1);
        EXPECT_EQ(info.sampleRate, 44100);
    }
    vbmp3_setDecodeOption(rows[1]);
    std::vector<int16_t> got = PlayFast(F("cbr128.mp3"));
    EXPECT_NEAR(got.size() / 2.0, 22050 * 4, 1200);
}

// ---- what comes out ----

TEST_F(EngineTest, PlayedSamplesMatchAReferenceDecode) {
    const char* mp3s[] = {"cbr128.mp3", "vbr.mp3", "mpeg2_22k.mp3", "mpeg25_8k.mp3", "mono.mp3", "tagged.mp3"};
    for (const char* m : mp3s) {
        SCOPED_TRACE(m);
        std::vector<int16_t> ref = Mpg123Reference(F(m), g_env->dir + "/ref.wav");
        ASSERT_GT(ref.size(), 1000u);
        std::vector<int16_t> got = PlayFast(F(m));
        ASSERT_EQ(got.size(), ref.size());
        EXPECT_TRUE(got == ref);
    }
    // The wrapped forms play the MP3 inside.
    std::vector<int16_t> ref = Mpg123Reference(F("cbr128.mp3"), g_env->dir + "/ref.wav");
    for (const char* w : {"rmp.rmp", "wavemp3.wav"}) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(PlayFast(F(w)) == ref);
    }
    for (const char* w : {"tone44.wav", "mono44.wav", "pcm8_mono_22k.wav", "pcm24_48k.wav", "pcm16_11k.wav"}) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(PlayFast(F(w)) == WaveAsPlayed(ReadAll(F(w))));
    }
    // A truncated file plays what is there.
    std::vector<int16_t> part = PlayFast(F("truncated.mp3"));
    EXPECT_GT(part.size(), ref.size() / 3);
    EXPECT_LT(part.size(), ref.size() * 2 / 3);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + part.size() / 2, ref.begin()));
}

}  // namespace
