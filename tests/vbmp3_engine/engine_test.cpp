// The playback engine of libvbmp3 through its C calls, playing into test
// ALSA devices (instant file capture, real-time paced, with latency, busy).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "alsa_test_config.h"
#include "engine_calls.h"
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
        add("pcm24_mono_48k.wav", Wave(Tone(700, 0.5, 48000), 48000 * 2, 48000, 1, 24));
        add("pcm32_96k.wav", Wave(noise, 96000, 96000, 2, 32));
        add("pcm16_11k.wav", Wave(Tone(300, 0.5, 11025), 11025 * 2, 11025, 2, 16));
        add("sine1k_fs.wav", Wave(Tone(1000, 1.0, 44100), 44100 * 3, 44100, 2, 16));
        add("sine1k_m20.wav", Wave(Tone(1000, 0.1, 44100), 44100 * 3, 44100, 2, 16));
        add("long44.wav", Wave(mix, 44100 * 8, 44100, 2, 16));
        add("short50.wav", Wave(mix, 44100 / 20, 44100, 2, 16));
        add("short150.wav", Wave(mix, 44100 * 3 / 20, 44100, 2, 16));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("cbr128.mp3"), "-b 128"));
        ASSERT_TRUE(Lame(F("noise44.wav"), path("vbr.mp3"), "-V 2"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("mpeg2_22k.mp3"), "--resample 22.05 -b 64"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("mpeg25_8k.mp3"), "--resample 8 -b 16"));
        ASSERT_TRUE(Lame(F("mono44.wav"), path("mono.mp3"), "-m m -b 64"));
        ASSERT_TRUE(Lame(F("long44.wav"), path("long.mp3"), "-b 128"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("tagged.mp3"),
                         "-b 128 --add-id3v2 --pad-id3v2 --tt Titel --ta Artiste --tl Album"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("vbr_noxing.mp3"), "-V 4 -t"));
        ASSERT_TRUE(Lame(F("tone44.wav"), path("bigtag.mp3"), "-b 128 --tt Big --pad-id3v2-size 60000"));
        ASSERT_TRUE(fixtures::Run("ffmpeg -loglevel quiet -y -i '" + F("tone44.wav") + "' -c:a mp2 -b:a 192k '" +
                        path("layer2.mp2") + "'"));
        // ffmpeg's own constant-rate "Info" header, which mpg123 reports as VBR.
        ASSERT_TRUE(fixtures::Run("ffmpeg -loglevel quiet -y -i '" + F("tone44.wav") +
                                  "' -c:a libmp3lame -b:a 128k '" + path("ffmpeg_cbr.mp3") + "'"));
        std::string cbr = ReadAll(F("cbr128.mp3"));
        {
            // Lyrics3 v2, an APE tag and ID3v1 at the end.
            std::string lyr = "LYRICSBEGININD00002" "11" "LYR00012[00:01]Hello";
            char size[7];
            snprintf(size, sizeof size, "%06zu", lyr.size());
            std::string ape = "APETAGEX";
            Put32(ape, 2000);
            Put32(ape, 32 + 20);
            Put32(ape, 1);
            Put32(ape, 0x80000000u);
            ape += std::string(8, '\0');
            std::string item;
            Put32(item, 5);
            Put32(item, 0);
            item += std::string("Title\0Apess", 11);
            std::string apeFull = ape + item + ape.substr(0, 20) + std::string("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
            std::string v1 = "TAG" + std::string(125, ' ');
            add("tails.mp3", cbr + lyr + size + "LYRICS200" + apeFull + v1);
        }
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
        ResetEngine();
        Device("qtest_fast");
    }
    void TearDown() override {
        vbmp3_stop();
        vbmp3_close();
    }

    // Plays a file to the end into the instant capture device.
    static std::vector<int16_t> PlayFast(const std::string& file, InputInfo* info = nullptr) {
        return PlayFastInto(file, g_env->alsa.fastPath, info);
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
        {"vbr_noxing.mp3", 0, 44100, 0, 4},
        {"bigtag.mp3", 0, 44100, 128, 4},
        {"tails.mp3", 0, 44100, 128, 4},
        {"layer2.mp2", 0, 44100, 192, 4},
        {"ffmpeg_cbr.mp3", 0, 44100, 128, 4},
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
    // Title and artist come from the tag, trimmed; none without a tag.
    InputInfo tagged;
    ASSERT_EQ(vbmp3_open(F("tagged.mp3").c_str(), &tagged), 1);
    EXPECT_STREQ(tagged.title, "Titel");
    EXPECT_STREQ(tagged.artist, "Artiste");
    ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &tagged), 1);
    EXPECT_STREQ(tagged.title, "");
    EXPECT_STREQ(tagged.artist, "");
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
        // Never below 8 kHz: an 8 kHz stream stays as it is.
        ASSERT_EQ(vbmp3_open(F("mpeg25_8k.mp3").c_str(), &info), 1);
        EXPECT_EQ(info.sampleRate, 8000);
        ASSERT_EQ(vbmp3_open(F("mpeg2_22k.mp3").c_str(), &info), 1);
        EXPECT_EQ(info.sampleRate, q == 0 ? 22050 : 11025);
    }
    vbmp3_setDecodeOption(rows[1]);
    std::vector<int16_t> got = PlayFast(F("cbr128.mp3"));
    EXPECT_NEAR(got.size() / 2.0, 22050 * 4, 1200);
}

TEST_F(EngineTest, BrokenInputNeverHangsOrCrashes) {
    std::string cbr = ReadAll(F("cbr128.mp3"));
    std::string wav = ReadAll(F("pcm16_11k.wav"));
    auto with32 = [](std::string w, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) w[at + i] = static_cast<char>(v >> (8 * i));
        return w;
    };
    std::string flipped = cbr;
    for (size_t i = 300; i < flipped.size(); i += 500) flipped[i] = static_cast<char>(~flipped[i]);
    std::string garbageTail = cbr;
    for (int i = 0; i < 200000; ++i) garbageTail.push_back(static_cast<char>((i * 7919) >> 3));
    std::string id3huge = std::string("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + cbr;
    struct Case {
        const char* name;
        std::string data;
        bool decodable;
    };
    const Case cases[] = {
        {"lying_size.wav", with32(wav, 40, 50000000), true},
        {"streaming_size.wav", with32(wav, 40, 0xFFFFFFFFu), true},
        {"zero_channels.wav", [&] { std::string w = wav; w[22] = 0; w[23] = 0; return w; }(), false},
        {"twelve_bits.wav", [&] { std::string w = wav; w[34] = 12; return w; }(), false},
        {"header_only.wav", wav.substr(0, 44), false},
        {"mp3_named.wav", cbr, true},
        {"flipped.mp3", flipped, true},
        {"garbage_tail.mp3", garbageTail, true},
        {"zeros_first.mp3", std::string(100000, '\0') + cbr, true},
        {"id3_huge.mp3", id3huge, false},
        {"riff_junk.rmp", std::string("RIFF\xff\xff\xff\x7fRMP3data\xff\xff\xff\x7f", 20) + "junk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = g_env->dir + "/" + c.name;
        WriteAll(path, c.data);
        int32_t t = vbmp3_getFileType(path.c_str());
        InputInfo info;
        int32_t opened = vbmp3_open(path.c_str(), &info);
        EXPECT_EQ(opened != 0, t >= 0);
        if (c.decodable) {
            EXPECT_GE(t, 0);
        }
        if (!opened) continue;
        Device("qtest_fast");
        ASSERT_EQ(vbmp3_play(), 1);
        EXPECT_TRUE(WaitEnd(10));
        vbmp3_stop();
    }
    // A FIFO and a folder are refused without blocking.
    std::string fifo = g_env->dir + "/pipe.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_LT(vbmp3_getFileType(fifo.c_str()), 0);
    InputInfo info;
    EXPECT_EQ(vbmp3_open(fifo.c_str(), &info), 0);
    EXPECT_LT(vbmp3_getFileType(g_env->dir.c_str()), 0);
    EXPECT_EQ(vbmp3_open(g_env->dir.c_str(), &info), 0);
}

// ---- what comes out ----

TEST_F(EngineTest, PlayedSamplesMatchAReferenceDecode) {
    const char* mp3s[] = {"cbr128.mp3", "vbr.mp3", "vbr_noxing.mp3", "mpeg2_22k.mp3", "mpeg25_8k.mp3",
                          "mono.mp3",   "tagged.mp3", "bigtag.mp3",    "layer2.mp2"};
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
    for (const char* w : {"rmp.rmp", "wavemp3.wav", "tails.mp3"}) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(PlayFast(F(w)) == ref);
    }
    for (const char* w : {"tone44.wav", "mono44.wav", "pcm8_mono_22k.wav", "pcm16_11k.wav"}) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(PlayFast(F(w)) == WaveAsPlayed(ReadAll(F(w))));
    }
    // Deeper: every bit, to a device that takes 32-bit samples.
    for (const char* w : {"pcm24_48k.wav", "pcm24_mono_48k.wav", "pcm32_96k.wav"}) {
        SCOPED_TRACE(w);
        const std::vector<int16_t> raw = PlayFast(F(w));
        std::vector<int32_t> got(raw.size() / 2);
        std::memcpy(got.data(), raw.data(), got.size() * 4);
        EXPECT_TRUE(got == WaveAsPlayed32(ReadAll(F(w))));
    }
    // A truncated file plays what is there.
    std::vector<int16_t> part = PlayFast(F("truncated.mp3"));
    EXPECT_GT(part.size(), ref.size() / 3);
    EXPECT_LT(part.size(), ref.size() * 2 / 3);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + part.size() / 2, ref.begin()));
}

// ---- positions, seek, pause, end ----

TEST_F(EngineTest, PositionIsWhatIsHeardNotWhatWasWritten) {
    // A device with one second of latency: the position lags by that second.
    Device("qtest_latency");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.2);
    EXPECT_EQ(Pos(), 0);
    Sleep(2.3);                   // ~2.5 s written, ~1.5 s heard
    EXPECT_EQ(Pos(), 1);
    Sleep(1.0);                   // ~2.5 s heard
    EXPECT_EQ(Pos(), 2);
    vbmp3_stop();
    EXPECT_EQ(vbmp3_getState(nullptr), 0);
}

TEST_F(EngineTest, PositionStaysHonestAcrossAPitchChange) {
    // 1 s device latency: what was written before the change still plays at
    // the old speed for 1.2 s (latency + buffer) after it.
    Device("qtest_latency");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    auto t0 = Clock::now();
    ASSERT_EQ(vbmp3_play(), 1);
    auto at = [&](double wall) {
        std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wall)));
    };
    at(1.5);  // heard 0.5 s, written 1.7 s
    vbmp3_setPitch(300);
    at(3.0);  // 1.7 s at normal speed, then 0.3 s x 3: 2.6
    EXPECT_EQ(Pos(), 2);
    at(3.6);  // 1.7 + 0.9 x 3 = 4.4
    EXPECT_EQ(Pos(), 4);
}

TEST_F(EngineTest, SeekLandsWhereAskedAndPlaysOnFromThere) {
    Device("qtest_quick_capture");  // 4x real time
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.15);
    ASSERT_EQ(vbmp3_seek(5), 1);
    EXPECT_EQ(Pos(), 5);
    Sleep(0.1);
    int32_t p = Pos();
    EXPECT_GE(p, 5);
    EXPECT_LE(p, 6);
    ASSERT_TRUE(WaitEnd(5));
    int32_t sec = 0;
    EXPECT_EQ(vbmp3_getState(&sec), 0);
    EXPECT_EQ(sec, 8);
    // The capture ends with the reference from 5.000 s on, sample for sample.
    std::vector<int16_t> ref = Mpg123Reference(F("long.mp3"), g_env->dir + "/ref.wav");
    std::vector<int16_t> got = ReadRaw(g_env->alsa.quickCapturePath);
    size_t tailLen = ref.size() - 2 * 5 * 44100;
    ASSERT_GE(got.size(), tailLen);
    EXPECT_TRUE(std::equal(got.end() - static_cast<long>(tailLen), got.end(), ref.begin() + 2 * 5 * 44100));
    // Seeking past the end ends the track.
    ASSERT_EQ(vbmp3_play(), 1);
    EXPECT_EQ(vbmp3_seek(600), 1);
    EXPECT_TRUE(WaitEnd(2));
}

TEST_F(EngineTest, SeekLandsOnTheSampleInOtherStreamKinds) {
    Device("qtest_quick_capture");
    for (const char* m : {"mpeg2_22k.mp3", "mpeg25_8k.mp3", "vbr_noxing.mp3", "mono.mp3"}) {
        SCOPED_TRACE(m);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(F(m).c_str(), &info), 1);
        ASSERT_EQ(vbmp3_play(), 1);
        Sleep(0.05);
        ASSERT_EQ(vbmp3_seek(2), 1);
        ASSERT_TRUE(WaitEnd(5));
        std::vector<int16_t> ref = Mpg123Reference(F(m), g_env->dir + "/ref.wav");
        std::vector<int16_t> got = ReadRaw(g_env->alsa.quickCapturePath);
        size_t tail = ref.size() - 2 * 2 * static_cast<size_t>(info.sampleRate);
        ASSERT_GE(got.size(), tail);
        double err = 0, sig = 0;
        for (size_t i = 0; i < tail; ++i) {
            double a = got[got.size() - tail + i], b = ref[ref.size() - tail + i];
            err += (a - b) * (a - b);
            sig += b * b;
        }
        // Sample-aligned: a shift by one sample would leave well under 30 dB.
        EXPECT_GT(10 * std::log10(sig / (err + 1e-9)), 30.0);
    }
}

TEST_F(EngineTest, PauseHoldsThePositionAndRestartLosesNothing) {
    Device("qtest_quick_capture");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.6);                      // ~2.4 s of audio
    ASSERT_EQ(vbmp3_pause(), 1);
    int32_t sec = -1;
    EXPECT_EQ(vbmp3_getState(&sec), 1);  // paused reads as playing
    int32_t held = sec;
    EXPECT_GE(held, 1);
    EXPECT_LE(held, 3);
    Sleep(0.5);
    EXPECT_EQ(vbmp3_getState(&sec), 1);
    EXPECT_EQ(sec, held);
    int32_t l[256], r[256];
    vbmp3_getWave(l, r);
    ASSERT_EQ(vbmp3_restart(), 1);
    ASSERT_TRUE(WaitEnd(5));
    std::vector<int16_t> ref = Mpg123Reference(F("long.mp3"), g_env->dir + "/ref.wav");
    EXPECT_TRUE(ReadRaw(g_env->alsa.quickCapturePath) == ref);  // no gap, no repeat
    // Play after the end starts again from the beginning.
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.1);
    EXPECT_EQ(vbmp3_getState(&sec), 1);
    EXPECT_LE(sec, 1);
}

TEST_F(EngineTest, PauseOnADeviceThatCannotPauseResumesFromTheHeardPosition) {
    Device("qtest_nopause");  // 4x real time
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.6);  // ~2.4 s heard
    ASSERT_EQ(vbmp3_pause(), 1);
    int32_t held = Pos();
    EXPECT_GE(held, 2);
    EXPECT_LE(held, 3);
    Sleep(0.4);
    EXPECT_EQ(Pos(), held);
    auto t0 = Clock::now();
    ASSERT_EQ(vbmp3_restart(), 1);
    ASSERT_TRUE(WaitEnd(5));
    // The rest took (8 - ~2.4) s / 4: nothing was skipped or played twice.
    double rest = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GT(rest, (8 - held - 1) / 4.0);
    EXPECT_LT(rest, (8 - held + 0.3) / 4.0);
    EXPECT_EQ(Pos(), 8);
}

// Less than the device's start threshold (200 ms) left to play: the stream
// must still start, drain and end.
TEST_F(EngineTest, EndsWithLessThanTheStartThresholdLeft) {
    struct Case {
        const char* file;
        const char* device;
        double pauseAt;  // track seconds; < 0: no pause
        double within;   // seconds from play to the end, at most
    };
    const Case cases[] = {
        {"short50.wav", "qtest_paced", -1, 0.5},
        {"short150.wav", "qtest_paced", -1, 0.6},
        // Paused 0.1 s before the end on a device that cannot pause: the
        // queue is dropped and the last 0.1 s is written again on restart.
        {"tone44.wav", "qtest_nopause", 3.9, 1.5},
    };
    for (const Case& c : cases) {
        Device(c.device);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(F(c.file).c_str(), &info), 1) << c.file;
        auto t0 = Clock::now();
        ASSERT_EQ(vbmp3_play(), 1) << c.file;
        if (c.pauseAt >= 0) {
            ASSERT_EQ(vbmp3_seek(3), 1);
            Sleep((c.pauseAt - 3) / 4);  // 4x real time
            ASSERT_EQ(vbmp3_pause(), 1);
            Sleep(0.1);
            ASSERT_EQ(vbmp3_restart(), 1);
        }
        EXPECT_TRUE(WaitEnd(3)) << c.file << " on " << c.device;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), c.within) << c.file;
        vbmp3_stop();
    }
}

TEST_F(EngineTest, SeekWhilePausedStaysPausedAtTheTarget) {
    Device("qtest_quick");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.2);
    ASSERT_EQ(vbmp3_pause(), 1);
    ASSERT_EQ(vbmp3_seek(6), 1);
    int32_t sec = 0;
    EXPECT_EQ(vbmp3_getState(&sec), 1);
    EXPECT_EQ(sec, 6);
    Sleep(0.3);
    EXPECT_EQ(vbmp3_getState(&sec), 1);
    EXPECT_EQ(sec, 6);
    ASSERT_EQ(vbmp3_restart(), 1);
    Sleep(0.3);  // ~1.2 s at 4x
    vbmp3_getState(&sec);
    EXPECT_EQ(sec, 7);
    ASSERT_TRUE(WaitEnd(3));
    vbmp3_getState(&sec);
    EXPECT_EQ(sec, 8);
}

TEST_F(EngineTest, BusyDeviceIsError25UntilItIsFree) {
    int fd = open(g_env->alsa.lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    Device("qtest_paced");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 1);
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_DEVICE_BUSY);
    EXPECT_EQ(vbmp3_getState(nullptr), 0);
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_DEVICE_BUSY);
    close(fd);
    EXPECT_EQ(vbmp3_play(), 1);
    EXPECT_EQ(vbmp3_getState(nullptr), 1);
    // Nothing held after stop: the device can be taken by someone else.
    vbmp3_stop();
    fd = open(g_env->alsa.lockPath.c_str(), O_RDWR);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    // A device that does not exist is another error.
    Device("no_such_device_here");
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_NE(vbmp3_getLastErrorNo(), VBMP3_ERR_DEVICE_BUSY);
    EXPECT_NE(vbmp3_getLastErrorNo(), 0);
}

// ---- shaping ----

TEST_F(EngineTest, PitchChangesSpeedAndPitchStepKeepsThePitch) {
    const std::string tone = F("mono44.wav");  // 1000 Hz, 3 s
    struct Case {
        int pitch, step;
        double lengthFactor, freqFactor;
    };
    const Case cases[] = {{130, 1, 1 / 1.3, 1.3}, {50, 1, 2.0, 0.5}, {500, 1, 0.2, 5.0}, {20, 1, 5.0, 0.2},
                          {100, 2, 0.5, 1.0}, {100, 3, 1 / 3.0, 1.0}, {100, 5, 0.2, 1.0}, {150, 2, 1 / 3.0, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << "% step " << c.step);
        vbmp3_setPitch(c.pitch);
        vbmp3_setStepPitch(c.step, 5);
        std::vector<int16_t> got = PlayFast(tone);
        double frames = got.size() / 2.0;
        EXPECT_NEAR(frames / (3 * 44100), c.lengthFactor, 0.02 * c.lengthFactor);
        double hz = ZeroCrossHz(got, static_cast<size_t>(frames * 0.25), static_cast<size_t>(frames * 0.5), 44100);
        EXPECT_NEAR(hz, 1000 * c.freqFactor, 15 * c.freqFactor);
        // No clipping at full level changes.
        EXPECT_LT(*std::max_element(got.begin(), got.end()), 32767);
    }
}

TEST_F(EngineTest, PositionCountsTrackTimeWhileFaster) {
    vbmp3_setStepPitch(2, 5);
    Device("qtest_paced");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("long.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(1.6);  // 3.2 s of track time
    EXPECT_EQ(Pos(), 3);
    vbmp3_setStepPitch(1, 5);  // live switch back
    Sleep(0.5);
    int32_t p = Pos();
    EXPECT_GE(p, 3);
    EXPECT_LE(p, 4);
}

TEST_F(EngineTest, SwitchingShapingWhilePlayingDoesNotClick) {
    std::string path = g_env->dir + "/low.wav";
    WriteAll(path, Wave(Tone(200, 0.5, 44100), 44100 * 8, 44100, 2, 16));
    Device("qtest_quick_capture");  // 4x real time: 8 s in 2 s
    InputInfo info;
    ASSERT_EQ(vbmp3_open(path.c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    const int32_t eq[10] = {120, 60, 0, 0, 0, 0, 0, 0, 0, 0};
    auto step = [](double s) { Sleep(s / 4); };
    step(0.8);
    vbmp3_setPitch(130);
    step(0.8);
    vbmp3_setPitch(150);
    step(0.8);
    vbmp3_setPitch(100);
    step(0.8);
    vbmp3_setStepPitch(2, 5);
    step(0.8);
    vbmp3_setStepPitch(1, 5);
    step(0.8);
    vbmp3_setEqualizer(eq);
    step(0.8);
    vbmp3_setEqualizer(nullptr);
    ASSERT_TRUE(WaitEnd(5));
    std::vector<int16_t> got = ReadRaw(g_env->alsa.quickCapturePath);
    ASSERT_GT(got.size(), 44100u * 2 * 4);
    // The tone moves at most ~470 per sample (~700 at 150 % and with the
    // +12 dB bass boost); a cut or a jump would move thousands.
    int worst = 0;
    size_t at = 0;
    for (size_t i = 2; i < got.size(); ++i) {
        int d = std::abs(got[i] - got[i - 2]);
        if (d > worst) worst = d, at = i / 2;
    }
    EXPECT_LT(worst, 2500) << "at frame " << at;
}

TEST_F(EngineTest, ReloadMakesAnEqualiserChangeHeardAtOnceWithoutAClick) {
    std::string path = g_env->dir + "/tone1k.wav";
    WriteAll(path, Wave(Tone(1000, 0.1, 44100), 44100 * 2, 44100, 2, 16));
    Device("qtest_capture");  // real time, 200 ms device buffer
    InputInfo info;
    ASSERT_EQ(vbmp3_open(path.c_str(), &info), 1);
    auto t0 = Clock::now();
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.8);
    const int32_t boost[10] = {0, 0, 0, 0, 120, 0, 0, 0, 0, 0};
    double at = std::chrono::duration<double>(Clock::now() - t0).count();
    vbmp3_setEqualizer(boost);
    vbmp3_reload();
    ASSERT_TRUE(WaitEnd(4));
    std::vector<int16_t> got = ReadRaw(g_env->alsa.capturePath);
    ASSERT_EQ(got.size(), 2u * 2 * 44100);  // nothing lost or doubled
    double base = Rms(got, 0, 4410, 0);
    size_t onset = 0;
    for (size_t i = 0; i + 441 < got.size() / 2; i += 441) {
        if (Rms(got, i, 441, 0) > 2 * base) {
            onset = i;
            break;
        }
    }
    ASSERT_GT(onset, 0u);
    double late = onset / 44100.0 - at;
    EXPECT_GT(late, -0.02);
    EXPECT_LT(late, 0.13);  // 40 ms margin + the cross-fades; not the whole 200 ms buffer
    int worst = 0;
    for (size_t i = 2; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - got[i - 2]));
    EXPECT_LT(worst, 2500);
    EXPECT_NEAR(20 * std::log10(Rms(got, got.size() / 2 - 8820, 4410, 0) / base), 12.0, 1.0);
}

TEST_F(EngineTest, PitchChangeIsHeardAtOnce) {
    std::string path = g_env->dir + "/tone1k_long.wav";
    WriteAll(path, Wave(Tone(1000, 0.3, 44100), 44100 * 3, 44100, 2, 16));
    Device("qtest_capture");  // real time, 200 ms device buffer, can take frames back
    InputInfo info;
    ASSERT_EQ(vbmp3_open(path.c_str(), &info), 1);
    auto t0 = Clock::now();
    ASSERT_EQ(vbmp3_play(), 1);
    Sleep(0.8);
    double at = std::chrono::duration<double>(Clock::now() - t0).count();
    vbmp3_setPitch(150);
    ASSERT_TRUE(WaitEnd(4));
    std::vector<int16_t> got = ReadRaw(g_env->alsa.capturePath);
    size_t onset = 0;
    for (size_t i = 0; i + 882 < got.size() / 2; i += 441) {
        if (ZeroCrossHz(got, i, 882, 44100) > 1300) {
            onset = i;
            break;
        }
    }
    ASSERT_GT(onset, 0u);
    double late = onset / 44100.0 - at;
    EXPECT_GT(late, -0.02);
    EXPECT_LT(late, 0.12);  // not after the whole 200 ms buffer
    // The rest of the file went by 1.5 times faster.
    double rest = got.size() / 2.0 / 44100 - (at + late);
    EXPECT_NEAR(rest, (3 - at - late) / 1.5, 0.08);
}

// Sine at each band centre in turn, 0.25 s each, -20 dBFS.
std::string BandSweep(int rate) {
    const double hz[10] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
    const long seg = rate / 4;
    Signal s = [=](int, long i) {
        int k = static_cast<int>(std::min<long>(i / seg, 9));
        return 0.1 * std::sin(2 * kPi * hz[k] * i / rate);
    };
    return Wave(s, seg * 10, rate, 2, 16);
}

TEST_F(EngineTest, EqualiserHitsTheAskedGainAtEachCentre) {
    std::string path = g_env->dir + "/sweep.wav";
    WriteAll(path, BandSweep(44100));
    std::vector<int16_t> dry = PlayFast(path);
    EXPECT_TRUE(dry == WaveAsPlayed(ReadAll(path)));
    const int32_t tables[][10] = {
        {120, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, -120, 0, 0, 0, 0, 0},
        {20, 50, 0, -20, 30, 10, -20, 50, 30, 10},       // ROCK
        {-70, -20, -30, 40, -20, 30, -30, 0, -50, -70},  // BGM
        {120, -120, 120, -120, 120, -120, 120, -120, 120, -120},
        {120, 120, 120, 120, 120, 120, 120, 120, 120, 120},
    };
    const long seg = 44100 / 4;
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << t[0] << "," << t[1] << "," << t[2] << ",...");
        ASSERT_EQ(vbmp3_setEqualizer(t), 1);
        std::vector<int16_t> wet = PlayFast(path);
        ASSERT_EQ(wet.size(), dry.size());
        for (int k = 0; k < 10; ++k) {
            size_t from = static_cast<size_t>(k * seg + seg / 3);
            double db = 20 * std::log10(Rms(wet, from, seg / 2, 0) / Rms(dry, from, seg / 2, 0));
            EXPECT_NEAR(db, t[k] / 10.0, 1.0) << "band " << k;
        }
    }
    // Off is bit-identical again.
    vbmp3_setEqualizer(nullptr);
    EXPECT_TRUE(PlayFast(path) == dry);
    // All gains 0 while on: also untouched.
    const int32_t flat[10] = {};
    vbmp3_setEqualizer(flat);
    EXPECT_TRUE(PlayFast(path) == dry);
}

TEST_F(EngineTest, EqualiserSkipsBandsAboveHalfTheRateAndOnlyWorksAtFullQuality) {
    std::string path = g_env->dir + "/sweep22.wav";
    WriteAll(path, BandSweep(22050));  // 12k..16k lie above 11025 Hz
    std::vector<int16_t> dry = PlayFast(path);
    const int32_t boost[10] = {0, 0, 0, 0, 0, 60, 0, 120, 120, 120};
    vbmp3_setEqualizer(boost);
    std::vector<int16_t> wet = PlayFast(path);
    const long seg = 22050 / 4;
    size_t from = static_cast<size_t>(5 * seg + seg / 3);
    EXPECT_NEAR(20 * std::log10(Rms(wet, from, seg / 2, 0) / Rms(dry, from, seg / 2, 0)), 6.0, 1.0);
    // At half rate decoding the equaliser does not act.
    const int32_t half[3] = {1, 0, 24000};
    vbmp3_setDecodeOption(half);
    const int32_t rock[10] = {20, 50, 0, -20, 30, 10, -20, 50, 30, 10};
    vbmp3_setEqualizer(rock);
    std::vector<int16_t> a = PlayFast(F("cbr128.mp3"));
    vbmp3_setEqualizer(nullptr);
    EXPECT_TRUE(PlayFast(F("cbr128.mp3")) == a);
}

TEST_F(EngineTest, BoostedLoudMusicDoesNotClip) {
    const int32_t all[10] = {120, 120, 120, 120, 120, 120, 120, 120, 120, 120};
    vbmp3_setEqualizer(all);
    std::vector<int16_t> got = PlayFast(F("noise44.wav"));  // loud noise
    ASSERT_FALSE(got.empty());
    long atRail = 0;
    for (int16_t v : got) atRail += (v >= 32767 || v <= -32768);
    EXPECT_EQ(atRail, 0);
    EXPECT_GT(Rms(got, 0, got.size() / 2, 0), Rms(WaveAsPlayed(ReadAll(F("noise44.wav"))), 0, got.size() / 2, 0));
}

// ---- wave and spectrum ----

TEST_F(EngineTest, WaveAndSpectrumDescribeTheAudibleTone) {
    int32_t l[256], r[256];
    memset(l, 1, sizeof l);
    EXPECT_EQ(vbmp3_getWave(l, r), 1);  // nothing plays: zeros
    EXPECT_EQ(*std::max_element(l, l + 256), 0);
    EXPECT_EQ(vbmp3_getSpectrum(l, r), 1);
    EXPECT_EQ(*std::max_element(l, l + 256), 0);
    EXPECT_EQ(vbmp3_getWave(nullptr, r), 0);

    Device("qtest_paced");
    struct Case {
        const char* file;
        int wavePeak, bandValue;
    };
    for (const Case& c : {Case{"sine1k_fs.wav", 100, 100}, Case{"sine1k_m20.wav", 10, 87}}) {
        SCOPED_TRACE(c.file);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(F(c.file).c_str(), &info), 1);
        ASSERT_EQ(vbmp3_play(), 1);
        Sleep(0.5);
        vbmp3_getWave(l, r);
        int peak = 0;
        for (int i = 0; i < 256; ++i) peak = std::max({peak, std::abs(l[i]), std::abs(r[i])});
        EXPECT_NEAR(peak, c.wavePeak, c.wavePeak / 20 + 1);
        for (int w = 0; w < 4; ++w) {
            ASSERT_EQ(vbmp3_setFftWindow(w), 1);
            vbmp3_getSpectrum(l, r);
            int best = static_cast<int>(std::max_element(l, l + 256) - l);
            // 1 kHz sits about a third of the way up (mel bands 30 Hz..16 kHz).
            EXPECT_GT(best, 60) << "window " << w;
            EXPECT_LT(best, 110) << "window " << w;
            EXPECT_NEAR(l[best], c.bandValue, 6) << "window " << w;
            EXPECT_NEAR(r[best], c.bandValue, 6) << "window " << w;
            if (w > 0) {
                EXPECT_LT(l[10], 20) << "window " << w;  // far bands stay low
            }
        }
        vbmp3_stop();
    }
    // Pink noise (equal power per octave, like music on average) spreads
    // over the whole width instead of piling up in the first bands.
    std::string pink = g_env->dir + "/pink.wav";
    ASSERT_TRUE(fixtures::Run("ffmpeg -loglevel quiet -y -f lavfi -i anoisesrc=color=pink:amplitude=0.3:d=3 -ac 2 -ar 44100 '" +
                    pink + "'"));
    InputInfo info;
    ASSERT_EQ(vbmp3_open(pink.c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    vbmp3_setFftWindow(1);
    Sleep(0.5);
    double sum[4] = {}, first8 = 0, all = 0;
    for (int k = 0; k < 8; ++k) {
        vbmp3_getSpectrum(l, r);
        for (int i = 0; i < 256; ++i) {
            sum[i / 64] += l[i];
            all += l[i];
            if (i < 8) first8 += l[i];
        }
        Sleep(0.04);
    }
    EXPECT_LT(first8 / all, 0.08);
    for (int q = 1; q < 4; ++q) EXPECT_NEAR(sum[q] / sum[0], 1.0, 0.35) << "quarter " << q;
    EXPECT_GT(all / (8 * 256), 15);
    EXPECT_LT(all / (8 * 256), 70);
    vbmp3_stop();

    EXPECT_EQ(vbmp3_setFftWindow(4), 0);
    vbmp3_getWave(l, r);
    EXPECT_EQ(*std::max_element(l, l + 256), 0);
}

TEST_F(EngineTest, WaveDataFollowsWhatIsHeardNotWhatWasWritten) {
    // 2 s of silence, then a tone; the device hears everything 1 s late.
    std::string path = g_env->dir + "/late_tone.wav";
    Signal s = [](int, long i) { return i < 2 * 44100 ? 0.0 : 0.5 * std::sin(2 * kPi * 1000 * i / 44100.0); };
    WriteAll(path, Wave(s, 44100 * 4, 44100, 2, 16));
    Device("qtest_latency");
    InputInfo info;
    ASSERT_EQ(vbmp3_open(path.c_str(), &info), 1);
    auto t0 = Clock::now();
    ASSERT_EQ(vbmp3_play(), 1);
    auto peakAt = [&](double wall) {
        std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wall)));
        int32_t l[256], r[256];
        vbmp3_getWave(l, r);
        int peak = 0;
        for (int i = 0; i < 256; ++i) peak = std::max(peak, std::abs(l[i]));
        return peak;
    };
    EXPECT_EQ(peakAt(2.3), 0);   // the tone is written, but 1.3 s is heard
    EXPECT_NEAR(peakAt(3.4), 50, 3);  // 2.4 s is heard
}

// ---- any call in any state ----

TEST_F(EngineTest, EveryCallIsSafeInAnyState) {
    int32_t l[256], r[256], sec = 7;
    vbmp3_free();  // not initialised now
    InputInfo info;
    EXPECT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_INIT);
    EXPECT_EQ(vbmp3_play(), 0);
    vbmp3_init();
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_OPEN);
    EXPECT_EQ(vbmp3_pause(), 0);
    EXPECT_EQ(vbmp3_restart(), 0);
    EXPECT_EQ(vbmp3_seek(10), 0);
    EXPECT_EQ(vbmp3_getState(&sec), 0);
    EXPECT_EQ(sec, 0);
    EXPECT_EQ(vbmp3_reload(), 0);
    EXPECT_EQ(vbmp3_stop(), 1);
    EXPECT_EQ(vbmp3_close(), 1);
    EXPECT_EQ(vbmp3_close(), 1);
    EXPECT_EQ(vbmp3_open(nullptr, &info), 0);
    EXPECT_EQ(vbmp3_setPitch(0), 0);
    EXPECT_EQ(vbmp3_setPitch(501), 0);
    EXPECT_EQ(vbmp3_setStepPitch(6, 5), 0);
    EXPECT_EQ(vbmp3_setDecodeOption(nullptr), 0);
    EXPECT_EQ(vbmp3_setVbmp3Option(nullptr), 0);
    EXPECT_EQ(vbmp3_decodeWave(nullptr), 0);
    EXPECT_EQ(vbmp3_getWave(l, r), 1);
    EXPECT_EQ(vbmp3_getSpectrum(l, nullptr), 0);
    // Open with a null record still opens.
    EXPECT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), nullptr), 1);
    // Everything while playing, in a rush.
    Device("qtest_quick");
    ASSERT_EQ(vbmp3_play(), 1);
    const int32_t eq[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 30; ++i) {
        vbmp3_pause();
        vbmp3_seek(i % 5);
        vbmp3_restart();
        vbmp3_setPitch(100 + 10 * (i % 4));
        vbmp3_setStepPitch(1 + i % 3, 5);
        vbmp3_setEqualizer(i % 2 ? eq : nullptr);
        vbmp3_reload();
        vbmp3_getWave(l, r);
        vbmp3_getSpectrum(l, r);
        vbmp3_getState(&sec);
        if (i % 10 == 9) vbmp3_play();
    }
    vbmp3_pause();
    vbmp3_pause();
    vbmp3_close();  // closes while paused
    EXPECT_EQ(vbmp3_getState(&sec), 0);
    EXPECT_EQ(vbmp3_seek(1), 0);
}

// ---- decoding to WAVE ----

TEST_F(EngineTest, DecodeToWaveWritesTheDecodedTrack) {
    InputInfo info;
    ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 1);
    std::string dst = g_env->dir + "/out.wav";
    ASSERT_EQ(vbmp3_decodeWave(dst.c_str()), 1);
    ASSERT_TRUE(WaitEnd(10));
    std::vector<int16_t> ref = Mpg123Reference(F("cbr128.mp3"), g_env->dir + "/ref.wav");
    EXPECT_TRUE(WaveAsPlayed(ReadAll(dst)) == ref);
    // Mono stays mono.
    ASSERT_EQ(vbmp3_open(F("mono.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_decodeWave(dst.c_str()), 1);
    ASSERT_TRUE(WaitEnd(10));
    std::string w = ReadAll(dst);
    EXPECT_EQ(w[22], 1);
    EXPECT_TRUE(WaveAsPlayed(w) == Mpg123Reference(F("mono.mp3"), g_env->dir + "/ref.wav"));
    // While playing: progress while it runs, a valid shorter file when stopped.
    Device("qtest_paced");
    ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_playDecodeWave(dst.c_str()), 1);
    EXPECT_EQ(vbmp3_seek(3), 0);  // the file being written stays whole
    Sleep(1.2);
    int32_t sec = 0;
    EXPECT_EQ(vbmp3_getState(&sec), 1);
    EXPECT_EQ(sec, 1);
    vbmp3_stop();
    w = ReadAll(dst);
    std::vector<int16_t> part = WaveAsPlayed(w);
    EXPECT_GT(part.size(), 2u * 44100);
    EXPECT_LT(part.size(), ref.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), ref.begin()));
    // A destination that cannot be created fails cleanly.
    EXPECT_EQ(vbmp3_decodeWave((g_env->dir + "/no/such/dir/x.wav").c_str()), 0);
    EXPECT_EQ(vbmp3_getState(&sec), 0);
}

// A Xing/LAME header's stated length is never taken beyond the frames the
// stream has: a 2,311-byte file stated 26 min 51 s, played silence that long
// and decoded to 309 MB. The file information, the open record and the
// decoded WAVE all end with the frames, at every quality.
TEST_F(EngineTest, StatedLengthIsNeverTakenBeyondTheFrames) {
    // An MPEG-1 layer III frame of silence: 128 kbit/s, `rate` 0 44.1 / 1 48 kHz.
    auto frame = [](int rateIndex) {
        std::string f(rateIndex == 0 ? 417 : 384, '\0');
        f[0] = '\xFF';
        f[1] = '\xFB';
        f[2] = static_cast<char>(9 << 4 | rateIndex << 2);
        return f;
    };
    // The first frame carrying a header ("Xing" or "Info") that states
    // `frames` and, when not 0, `bytes`, and a LAME tag.
    auto header = [&](int rateIndex, const char* id, uint32_t frames, uint32_t bytes) {
        std::string f = frame(rateIndex);
        auto be32 = [](uint32_t v) {
            std::string b;
            for (int k = 0; k < 4; ++k) b += static_cast<char>(v >> (24 - 8 * k));
            return b;
        };
        // Flags: 1 the frame count, 2 the stream size.
        std::string h = std::string(id, 4) + be32(bytes ? 3 : 1) + be32(frames) + (bytes ? be32(bytes) : "");
        h += "LAME3.100";
        h += std::string(12, '\0') + '\x24' + std::string(2, '\0');  // delay 576
        f.replace(36, h.size(), h);
        return f;
    };
    std::string real;
    for (int i = 0; i < 200; ++i) real += frame(0);
    const struct {
        const char* name;
        std::string bytes;
        int64_t frames;  // the frames the stream has, after the header
        int rate;
    } cases[] = {
        {"2,311 bytes stating 26 min 51 s",
         header(1, "Xing", 67125, 0) + frame(1) + frame(1) + frame(1) + frame(1) + frame(1) + "\xFF\xFB" +
             std::string(5, '\0'),
         5, 48000},
        {"CBR header stating ten times the frames", header(0, "Info", 2000, 0) + real, 200, 44100},
        {"cut short: the stated size beyond the file",
         header(0, "Xing", 2000, 2001 * 417) + real, 200, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = g_env->dir + "/stated.mp3";
        WriteAll(path, c.bytes);
        const int64_t most = (c.frames + 1) * 1152;  // frames at most, with the decoder's tail
        const int32_t mostSec = static_cast<int32_t>(most / c.rate);
        TagInfo tag{};
        MpegInfo mpeg{};
        vbmp3_getFileInfo(path.c_str(), &tag, &mpeg);
        EXPECT_LE(mpeg.value[13], mostSec);
        for (int quality = 0; quality < 3; ++quality) {
            SCOPED_TRACE(quality);
            const int32_t opt[3] = {quality, 0, 0};
            ASSERT_EQ(vbmp3_setDecodeOption(opt), 1);
            InputInfo info{};
            ASSERT_EQ(vbmp3_open(path.c_str(), &info), 1);
            EXPECT_LE(info.totalSec, mostSec);
            const std::string dst = g_env->dir + "/stated.wav";
            ASSERT_EQ(vbmp3_decodeWave(dst.c_str()), 1);
            ASSERT_TRUE(WaitEnd(20));
            // 16-bit stereo at the decoded rate, a second of filter tail at most.
            const int64_t rate = c.rate >> quality;
            EXPECT_LE(static_cast<int64_t>(ReadAll(dst).size()), 44 + 4 * ((most >> quality) + rate));
        }
    }
    const int32_t full[3] = {0, 0, 0};
    vbmp3_setDecodeOption(full);
}

// A writer killed mid-write leaves its hidden partial copy beside the
// user's file; the next write into that folder (a tag, a WAVE, an MP3)
// removes such copies when they are ours by name, unlocked and unchanged for
// an hour. A fresh copy, one a live writer holds locked, another owner's
// naming and a link are left alone.
TEST_F(EngineTest, AKilledWritersPartialCopyGoesWithTheNextWriteThere) {
    namespace fs = std::filesystem;
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const struct {
        const char* name;
        std::function<bool(const std::string& folder)> write;
    } writers[] = {
        {"tag", [](const std::string& folder) {
             fs::copy_file(F("cbr128.mp3"), folder + "/song.mp3");
             TagInfo tag{};
             tag.title[0] = 'T';
             tag.genre = -1;
             return vbmp3_setTagInfo((folder + "/song.mp3").c_str(), &tag, 1, 1) != 0;
         }},
        {"WAVE", [](const std::string& folder) {
             InputInfo info;
             return vbmp3_open(F("cbr128.mp3").c_str(), &info) == 1 &&
                    vbmp3_decodeWave((folder + "/out.wav").c_str()) == 1 && WaitEnd(10);
         }},
        {"MP3", [](const std::string& folder) {
             EncodeInfo info;
             if (vbmp3_encodeOpen(F("short50.wav").c_str(), &info) != 1 ||
                 vbmp3_encodeStart((folder + "/out.mp3").c_str()) != 1)
                 return false;
             for (int i = 0; i < 500 && vbmp3_getEncodeState(nullptr, nullptr) == 1; ++i) Sleep(0.01);
             return vbmp3_getEncodeState(nullptr, nullptr) == 0;
         }},
    };
    int n = 0;
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string folder = g_env->dir + "/leftovers" + std::to_string(n++);
        fs::create_directory(folder);
        auto put = [&](const std::string& name, bool old) {
            WriteAll(folder + "/" + name, std::string(1000, 'x'));
            if (old) fs::last_write_time(folder + "/" + name, twoHoursAgo);
        };
        put(".song.mp3.quorvex-Ab12Cd", true);       // killed an hour ago: goes
        put(".other.flac.quorvex-000000", true);     // any of ours in the folder: goes
        put(".song.mp3.quorvex-Zz99Yy", false);      // just written: stays
        put(".song.mp3.quorvex-Lock01", true);       // a live writer's: stays
        put(".song.mp3.Ab12Cd", true);               // another program's naming: stays
        put(".song.mp3.quorvex-short", true);        // not ours: stays
        fs::create_symlink(folder + "/.song.mp3.Ab12Cd", folder + "/.link.quorvex-Link01");
        const int held = ::open((folder + "/.song.mp3.quorvex-Lock01").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        ASSERT_TRUE(w.write(folder));
        ::close(held);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{".link.quorvex-Link01", ".song.mp3.Ab12Cd",
                                                  ".song.mp3.quorvex-Lock01", ".song.mp3.quorvex-Zz99Yy",
                                                  ".song.mp3.quorvex-short"}));
    }
}

// What is played aloud while a WAVE is written may be taken back (a reload
// on a device that can rewind) or dropped (a pause on one that cannot
// pause); the file still gets every frame once.
TEST_F(EngineTest, WaveWrittenWhilePlayingGetsEveryFrameOnceThroughReloadAndPause) {
    const std::vector<int16_t> ref = Mpg123Reference(F("cbr128.mp3"), g_env->dir + "/ref.wav");
    const std::string dst = g_env->dir + "/aloud.wav";
    const int32_t bands[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const char* device : {"qtest_quick_capture", "qtest_nopause"}) {
        SCOPED_TRACE(device);
        Device(device);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(F("cbr128.mp3").c_str(), &info), 1);
        ASSERT_EQ(vbmp3_playDecodeWave(dst.c_str()), 1);
        Sleep(0.3);
        ASSERT_EQ(vbmp3_setEqualizer(bands), 1);  // flat: the sound stays the same
        EXPECT_EQ(vbmp3_reload(), 1);
        Sleep(0.1);
        EXPECT_EQ(vbmp3_pause(), 1);
        Sleep(0.1);
        EXPECT_EQ(vbmp3_reload(), 1);
        EXPECT_EQ(vbmp3_restart(), 1);
        ASSERT_TRUE(WaitEnd(10));
        const std::vector<int16_t> got = WaveAsPlayed(ReadAll(dst));
        EXPECT_EQ(got.size(), ref.size());
        EXPECT_TRUE(got == ref);
        vbmp3_setEqualizer(nullptr);
    }
}

// A full disk, made by a file size limit in a child process (it holds for
// root too): the conversion ends as an error and leaves no partial file;
// a file that was there before stays as it was.
TEST_F(EngineTest, DecodeToWaveOnAFullDiskFailsAndLeavesNoPartialFile) {
    for (bool existed : {false, true}) {
        const std::string folder = g_env->dir + "/full" + (existed ? "1" : "0");
        fs::create_directory(folder);
        const std::string dst = folder + "/out.wav";
        if (existed) WriteAll(dst, "the old file");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG
            struct rlimit lim = {200000, 200000};
            setrlimit(RLIMIT_FSIZE, &lim);
            InputInfo info;
            int32_t r[4] = {vbmp3_open(F("tone44.wav").c_str(), &info), vbmp3_decodeWave(dst.c_str()), 0, -1};
            bool ended = WaitEnd(10);
            r[2] = ended ? vbmp3_getLastErrorNo() : -100;
            vbmp3_getState(&r[3]);
            ssize_t w = write(fds[1], r, sizeof r);
            _exit(w == sizeof r ? 0 : 1);
        }
        close(fds[1]);
        int32_t r[4] = {};
        ssize_t got = read(fds[0], r, sizeof r);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof r));
        EXPECT_EQ(r[0], 1);
        EXPECT_EQ(r[1], 1);
        EXPECT_EQ(r[2], VBMP3_ERR_WRITE) << "existed " << existed;
        EXPECT_LT(r[3], 4);  // not the full length: it stopped where the disk filled
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, existed ? std::vector<std::string>{"out.wav"} : std::vector<std::string>{});
        if (existed) {
            EXPECT_EQ(ReadAll(dst), "the old file");
        }
    }
}

}  // namespace
