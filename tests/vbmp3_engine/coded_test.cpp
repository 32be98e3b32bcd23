// Formats decoded through FFmpeg (FLAC, Ogg Vorbis, Opus, AAC, WavPack,
// AIFF, ...) through libvbmp3's C calls: files made by ffmpeg's encoders,
// played into the test ALSA devices, their tags read back by mutagen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "alsa_test_config.h"
#include "engine_calls.h"
#include "fixtures.h"
#include "pulse_server.h"
#include "vbmp3.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

std::string g_dir;
quorvex::testing::AlsaTestConfig g_alsa;

void Device(const char* name) { setenv("QUORVEX_ALSA_DEVICE", name, 1); }

std::string P(const std::string& name) { return g_dir + "/" + name; }

// ffmpeg makes `name` from the WAVE fixture `from` with the given options.
bool Encode(const std::string& from, const std::string& name, const std::string& options) {
    return Run("ffmpeg -loglevel error -y -i '" + P(from) + "' " + options + " '" + P(name) + "'");
}

std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// "key=value" lines of the file's tag as mutagen reads it (lower-case keys).
std::string MutagenTags(const std::string& path) {
    return Capture(
        "/usr/bin/python3 -c \"import sys, mutagen\n"
        "f = mutagen.File(sys.argv[1])\n"
        "tags = f.tags or {}\n"
        "for k in sorted(tags.keys()):\n"
        "    v = tags[k]\n"
        "    v = v.text if hasattr(v, 'text') else v\n"
        "    v = v if isinstance(v, list) else [v]\n"
        "    print(str(k).lower() + '=' + '|'.join(str(x) for x in v))\" '" + path + "'");
}

std::vector<int16_t> PlayFast(const std::string& file, InputInfo* info = nullptr) {
    return PlayFastInto(file, g_alsa.fastPath, info);
}

std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

class CodedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/vbmp3_coded_XXXXXX";
        g_dir = mkdtemp(tmpl);
        // Capture devices that take one sample format each (the rate is free),
        // consuming at 1000x real time.
        std::string devices;
        for (const char* format : {"S32_LE", "S24_3LE", "S16_LE"})
            devices += std::string("pcm.qtest_") + format + " { type file slave.pcm { type qtest speed 1000 format " +
                       format + " } file \"" + P(format) + ".raw\" format \"raw\" }\n";
        g_alsa = quorvex::testing::WriteAlsaTestConfig(g_dir, devices);
        WriteAll(P("tone.wav"), Wave(Tone(1000, 0.5, 44100), 44100 * 4, 44100, 2, 16));
        WriteAll(P("mono.wav"), Wave(Tone(1000, 0.5, 44100), 44100 * 3, 44100, 1, 16));
        // 24-bit/96 kHz noise: every bit of every sample is used.
        uint32_t seed = 7;
        Signal noise = [seed](int, long) mutable {
            seed = seed * 1664525u + 1013904223u;
            return ((seed >> 8) / double(1 << 24) - 0.5) * 1.6;
        };
        WriteAll(P("hires.wav"), Wave(noise, 96000 * 2, 96000, 2, 24));
        vbmp3_init();
    }
    static void TearDownTestSuite() {
        vbmp3_close();
        vbmp3_free();
        fs::remove_all(g_dir);
    }
    void SetUp() override { ResetEngine(); }
    void TearDown() override {
        vbmp3_stop();
        vbmp3_close();
    }
};

struct Format {
    const char* name;
    const char* options;
    bool lossless;
    int rate;  // as decoded
};
const Format kFormats[] = {
    {"t.flac", "-c:a flac", true, 44100},
    {"t.oga", "-c:a flac -f ogg", true, 44100},
    {"t.wv", "-c:a wavpack", true, 44100},
    {"t.aiff", "-c:a pcm_s16be", true, 44100},
    {"t.tta", "-c:a tta", true, 44100},
    {"alac.m4a", "-c:a alac", true, 44100},
    {"t.ogg", "-c:a libvorbis -q:a 5", false, 44100},
    {"t.opus", "-c:a libopus -b:a 128k", false, 48000},
    {"aac.m4a", "-c:a aac -b:a 160k", false, 44100},
    {"t.aac", "-c:a aac -b:a 160k -f adts", false, 44100},
};

TEST_F(CodedTest, EveryFormatOpensAndPlaysItsWholeLengthAndTone) {
    const std::vector<int16_t> ref = WaveAsPlayed(ReadAll(P("tone.wav")));
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(Encode("tone.wav", f.name, f.options));
        const int32_t type = vbmp3_getFileType(P(f.name).c_str());
        ASSERT_GE(type, 0);
        EXPECT_TRUE(type & VBMP3_FT_CODED);
        EXPECT_FALSE(type & (VBMP3_FT_PCM | VBMP3_FT_RMP | VBMP3_FT_WAVE_MPEG | VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2));
        InputInfo info{};
        const std::vector<int16_t> got = PlayFast(P(f.name), &info);
        // No MPEG information, and never wrapped as RMP.
        MpegInfo mpeg{};
        EXPECT_EQ(vbmp3_getMpegInfo(&mpeg), 0);
        const std::string bytes = ReadAll(P(f.name));
        EXPECT_EQ(vbmp3_changeRmp(P(f.name).c_str()), 0);
        EXPECT_TRUE(ReadAll(P(f.name)) == bytes);
        // A list row's record: the length and the rate.
        EXPECT_EQ(vbmp3_getFileInfo(P(f.name).c_str(), nullptr, &mpeg), 1);
        EXPECT_EQ(mpeg.value[13], 4);
        EXPECT_EQ(mpeg.value[9], f.rate);
        EXPECT_EQ(mpeg.value[1], 0);
        EXPECT_EQ(info.sampleRate, f.rate);
        EXPECT_EQ(info.totalSec, 4);
        EXPECT_GT(info.bitRate, 0);
        if (f.lossless) {
            EXPECT_TRUE(got == ref) << got.size() << " vs " << ref.size();
            continue;
        }
        // Lossy: the length within one codec frame and the padding the
        // encoder keeps, the tone where it was and at its level.
        const double seconds = got.size() / 2.0 / f.rate;
        EXPECT_NEAR(seconds, 4.0, 0.05);
        const size_t mid = got.size() / 4;
        EXPECT_NEAR(Rms(got, mid, f.rate, 0), Rms(ref, mid * 44100 / f.rate, 44100, 0), 300);
        EXPECT_NEAR(ZeroCrossHz(got, mid, f.rate, f.rate), 1000, 5);
    }
}

TEST_F(CodedTest, MonoPlaysOnBothChannelsAndDecodesToAMonoWave) {
    ASSERT_TRUE(Encode("mono.wav", "mono.flac", "-c:a flac"));
    const std::vector<int16_t> ref = WaveAsPlayed(ReadAll(P("mono.wav")));
    EXPECT_TRUE(PlayFast(P("mono.flac")) == ref);
    InputInfo info;
    ASSERT_EQ(vbmp3_open(P("mono.flac").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_decodeWave(P("out.wav").c_str()), 1);
    ASSERT_TRUE(WaitEnd(10));
    const std::string w = ReadAll(P("out.wav"));
    ASSERT_GT(w.size(), 44u);
    EXPECT_EQ(w[22], 1);
    EXPECT_TRUE(WaveAsPlayed(w) == ref);
}

// Samples as ffmpeg decodes them, 32-bit with their bits from the top;
// mono spread to both channels as the engine plays it.
std::vector<int32_t> Ffmpeg32(const std::string& file, int channels) {
    const std::string raw = Capture("ffmpeg -loglevel error -i '" + file + "' -f s32le -");
    std::vector<int32_t> v(raw.size() / 4);
    std::memcpy(v.data(), raw.data(), v.size() * 4);
    if (channels == 2) return v;
    std::vector<int32_t> lr;
    for (int32_t x : v) lr.insert(lr.end(), {x, x});
    return lr;
}

// A raw capture of `bytes` per sample (little-endian) as 32-bit samples,
// their bits from the top.
std::vector<int32_t> ReadCapture(const std::string& path, int bytes) {
    const std::string raw = ReadAll(path);
    std::vector<int32_t> v(raw.size() / bytes);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t x = 0;
        for (int b = 0; b < bytes; ++b) x |= uint32_t(uint8_t(raw[i * bytes + b])) << (8 * (4 - bytes + b));
        v[i] = int32_t(x);
    }
    return v;
}

std::vector<int32_t> Masked(std::vector<int32_t> v, uint32_t mask) {
    for (int32_t& x : v) x = int32_t(uint32_t(x) & mask);
    return v;
}

// Samples whose low 16 bits are all 0: what the 16-bit path gives.
double SixteenBitShare(const std::vector<int32_t>& v, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to && i < v.size(); ++i) n += (v[i] & 0xFFFF) == 0;
    return to > from ? double(n) / double(to - from) : 0;
}

struct Depth {
    const char* device;
    int bytes;
    uint32_t mask;  // the bits the device keeps
};
const Depth kDepths[] = {
    {"qtest_S32_LE", 4, 0xFFFFFFFFu},
    {"qtest_S24_3LE", 3, 0xFFFFFF00u},
    {"qtest_S16_LE", 2, 0xFFFF0000u},  // takes neither deeper format: 16 bits, still playing
};

std::vector<int32_t> PlayInto(const Depth& d, const std::string& file, InputInfo* info = nullptr) {
    Device(d.device);
    InputInfo local{};
    EXPECT_EQ(vbmp3_open(file.c_str(), info ? info : &local), 1) << file;
    EXPECT_EQ(vbmp3_play(), 1);
    EXPECT_TRUE(WaitEnd(20));
    vbmp3_stop();
    return ReadCapture(P(d.device + 6) + ".raw", d.bytes);
}

// 24-bit sources (FLAC, WAVE, mono FLAC) with the shaping off reach a device
// of their depth bit for bit, a device of 24 bits their top 24, one of 16
// bits their top 16.
TEST_F(CodedTest, DeepSourcesPlayBitForBitToADeviceThatTakesTheirDepth) {
    ASSERT_TRUE(Encode("hires.wav", "hires.flac", "-c:a flac -sample_fmt s32"));
    ASSERT_TRUE(Encode("hires.wav", "mono24.flac", "-c:a flac -sample_fmt s32 -ac 1"));
    ASSERT_NE(Capture("ffprobe -v error -show_entries stream=bits_per_raw_sample,sample_rate -of csv=p=0 '" +
                      P("hires.flac") + "'")
                  .find("96000,24"),
              std::string::npos);
    const std::pair<const char*, int> files[] = {{"hires.flac", 2}, {"hires.wav", 2}, {"mono24.flac", 1}};
    for (const auto& [name, channels] : files) {
        SCOPED_TRACE(name);
        const std::vector<int32_t> ref = Ffmpeg32(P(name), channels);
        ASSERT_EQ(ref.size(), 2u * 96000 * 2);
        // Bits below the top 16 are in use, so cutting them off shows.
        EXPECT_LT(SixteenBitShare(ref, 0, ref.size()), 0.01);
        for (const Depth& d : kDepths) {
            SCOPED_TRACE(d.device);
            InputInfo info{};
            const std::vector<int32_t> got = PlayInto(d, P(name), &info);
            EXPECT_EQ(info.sampleRate, 96000);
            EXPECT_TRUE(got == Masked(ref, d.mask)) << got.size() << " vs " << ref.size();
        }
    }
}

// Starts playing 8 s of 24-bit/96 kHz noise as FLAC on a capture device at
// 4x real time; its samples as ffmpeg decodes them (empty on failure).
std::vector<int32_t> PlayLongNoise() {
    WriteAll(P("long.wav"), Wave(
        [seed = 11u](int, long) mutable {
            seed = seed * 1664525u + 1013904223u;
            return ((seed >> 8) / double(1 << 24) - 0.5) * 1.6;
        },
        96000 * 8, 96000, 2, 24));
    if (!Encode("long.wav", "long.flac", "-c:a flac -sample_fmt s32")) return {};
    std::vector<int32_t> ref = Ffmpeg32(P("long.flac"), 2);
    Device("qtest_quick_capture");
    InputInfo info{};
    if (vbmp3_open(P("long.flac").c_str(), &info) != 1 || vbmp3_play() != 1) return {};
    return ref;
}

// With the equaliser or pitch on, the shaper's 16-bit output is played; once
// they are off again, the source's own bits, with no frame lost on the way.
TEST_F(CodedTest, ShapingPlaysSixteenBitsAndOffAgainTheSourcesOwn) {
    ASSERT_TRUE(Encode("hires.wav", "eq.flac", "-c:a flac -sample_fmt s32"));
    const std::vector<int32_t> ref = Ffmpeg32(P("eq.flac"), 2);
    const int32_t bands[10] = {0, 0, 0, 0, 60, 0, 0, 0, 0, 0};
    ASSERT_EQ(vbmp3_setEqualizer(bands), 1);
    std::vector<int32_t> got = PlayInto(kDepths[0], P("eq.flac"));
    ASSERT_EQ(got.size(), ref.size());
    EXPECT_EQ(SixteenBitShare(got, 0, got.size()), 1.0);
    EXPECT_FALSE(got == Masked(ref, 0xFFFF0000u));  // shaped, not just cut
    vbmp3_setEqualizer(nullptr);
    vbmp3_setPitch(125);
    got = PlayInto(kDepths[0], P("eq.flac"));
    EXPECT_NEAR(double(got.size()) / double(ref.size()), 1 / 1.25, 0.01);
    EXPECT_EQ(SixteenBitShare(got, 0, got.size()), 1.0);
    vbmp3_setPitch(100);

    // Switched on and off while playing.
    const std::vector<int32_t> whole = PlayLongNoise();
    ASSERT_FALSE(whole.empty());
    auto waitSecond = [](int want) {
        int32_t sec = 0;
        for (int i = 0; i < 2000 && vbmp3_getState(&sec) == 1 && sec < want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return sec;
    };
    ASSERT_EQ(waitSecond(1), 1);
    ASSERT_EQ(vbmp3_setEqualizer(bands), 1);
    ASSERT_EQ(waitSecond(2), 2);
    ASSERT_EQ(vbmp3_setEqualizer(nullptr), 1);
    ASSERT_TRUE(WaitEnd(20));
    got = ReadCapture(g_alsa.quickCapturePath, 4);
    ASSERT_EQ(got.size(), whole.size());
    const size_t second = 2 * 96000;  // samples
    // Before: the source's bits; while on: 16-bit; after: the source's bits
    // again, every frame where it belongs.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + second / 2, whole.begin()));
    EXPECT_GT(SixteenBitShare(got, second * 3 / 2, second * 2), 0.95);
    EXPECT_TRUE(std::equal(got.begin() + 9 * second / 2, got.end(), whole.begin() + 9 * second / 2));
}

TEST_F(CodedTest, ASeekInADeepSourceLandsOnTheSampleWithAllItsBits) {
    const std::vector<int32_t> whole = PlayLongNoise();
    ASSERT_FALSE(whole.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(vbmp3_seek(5), 1);
    ASSERT_TRUE(WaitEnd(20));
    const std::vector<int32_t> got = ReadCapture(g_alsa.quickCapturePath, 4);
    const size_t tail = 3 * 2 * 96000;
    ASSERT_GE(got.size(), tail);
    EXPECT_TRUE(std::equal(got.end() - tail, got.end(), whole.end() - tail));
}

// The sound server takes the 32-bit stream at the source's rate (its null
// sink here is 16-bit at 44.1 kHz, so only that it plays is checked).
TEST_F(CodedTest, DeepSourcesGoToTheSoundServerAsThirtyTwoBitStreams) {
    quorvex::testing::PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    unsetenv("QUORVEX_ALSA_DEVICE");
    ASSERT_TRUE(Encode("hires.wav", "pulse.flac", "-c:a flac -sample_fmt s32"));
    auto rec = server.Record();
    InputInfo info{};
    ASSERT_EQ(vbmp3_open(P("pulse.flac").c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string streams = server.SinkInputs();
    EXPECT_NE(streams.find("s32le 2ch 96000Hz"), std::string::npos) << streams;
    EXPECT_TRUE(WaitEnd(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<int16_t> heard = rec.Stop();
    size_t loud = 0;
    for (int16_t x : heard) loud += std::abs(x) > 1000;
    EXPECT_GT(loud, size_t(44100));  // well over a second of noise
    unsetenv("PULSE_SERVER");
}

TEST_F(CodedTest, SeekLandsOnTheSample) {
    ASSERT_TRUE(Encode("tone.wav", "seek.flac", "-c:a flac"));
    ASSERT_TRUE(Encode("tone.wav", "seek.ogg", "-c:a libvorbis -q:a 6"));
    for (const char* name : {"seek.flac", "seek.ogg"}) {
        SCOPED_TRACE(name);
        // The reference: the whole file decoded from its start.
        const std::vector<int16_t> ref = PlayFast(P(name));
        Device("qtest_quick_capture");
        InputInfo info;
        ASSERT_EQ(vbmp3_open(P(name).c_str(), &info), 1);
        ASSERT_EQ(vbmp3_play(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(vbmp3_seek(2), 1);
        ASSERT_TRUE(WaitEnd(5));
        int32_t sec = 0;
        EXPECT_EQ(vbmp3_getState(&sec), 0);
        EXPECT_EQ(sec, 4);
        const std::vector<int16_t> got = ReadRaw(g_alsa.quickCapturePath);
        const size_t tail = ref.size() - 2 * 2 * 44100;
        ASSERT_GE(got.size(), tail);
        double err = 0, sig = 0;
        for (size_t i = 0; i < tail; ++i) {
            const double a = got[got.size() - tail + i], b = ref[ref.size() - tail + i];
            err += (a - b) * (a - b);
            sig += b * b;
        }
        if (std::string(name).find("flac") != std::string::npos) {
            EXPECT_EQ(err, 0);
        } else {
            EXPECT_GT(10 * std::log10(sig / (err + 1e-9)), 30.0);  // a shift by one sample fails this
        }
    }
}

TEST_F(CodedTest, PitchAndEqualiserShapeTheDecodedSound) {
    ASSERT_TRUE(Encode("mono.wav", "mono.ogg", "-c:a libvorbis -q:a 6"));
    const std::vector<int16_t> dry = PlayFast(P("mono.ogg"));
    vbmp3_setPitch(130);
    std::vector<int16_t> got = PlayFast(P("mono.ogg"));
    const double frames = got.size() / 2.0;
    EXPECT_NEAR(frames / (dry.size() / 2.0), 1 / 1.3, 0.02);
    EXPECT_NEAR(ZeroCrossHz(got, static_cast<size_t>(frames / 4), static_cast<size_t>(frames / 2), 44100), 1300, 20);
    vbmp3_setPitch(100);
    vbmp3_setStepPitch(2, 5);
    got = PlayFast(P("mono.ogg"));
    EXPECT_NEAR(got.size() / static_cast<double>(dry.size()), 0.5, 0.02);
    vbmp3_setStepPitch(1, 5);
    // +6 dB at 1 kHz.
    const int32_t bands[10] = {0, 0, 0, 0, 60, 0, 0, 0, 0, 0};
    ASSERT_EQ(vbmp3_setEqualizer(bands), 1);
    got = PlayFast(P("mono.ogg"));
    ASSERT_EQ(got.size(), dry.size());
    EXPECT_NEAR(20 * std::log10(Rms(got, 44100, 44100, 0) / Rms(dry, 44100, 44100, 0)), 6.0, 0.5);
}

// Of a deep source played deep too: its top 16 bits.
TEST_F(CodedTest, WaveDataDescribesTheToneWhilePlaying) {
    ASSERT_TRUE(Encode("mono.wav", "wave.ogg", "-c:a libvorbis -q:a 6"));
    WriteAll(P("tone24.wav"), Wave(Tone(1000, 0.5, 96000), 96000 * 2, 96000, 2, 24));
    ASSERT_TRUE(Encode("tone24.wav", "tone24.flac", "-c:a flac -sample_fmt s32"));
    for (const char* name : {"wave.ogg", "tone24.flac"}) {
        SCOPED_TRACE(name);
        Device("qtest_capture");
        InputInfo info;
        ASSERT_EQ(vbmp3_open(P(name).c_str(), &info), 1);
        ASSERT_EQ(vbmp3_play(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        int32_t l[256], r[256];
        ASSERT_EQ(vbmp3_getWave(l, r), 1);
        int peak = 0;
        for (int i = 0; i < 256; ++i) peak = std::max({peak, std::abs(l[i]), std::abs(r[i])});
        EXPECT_NEAR(peak, 50, 4);  // a 0.5 sine
        ASSERT_EQ(vbmp3_getSpectrum(l, r), 1);
        const int best = static_cast<int>(std::max_element(l, l + 256) - l);
        EXPECT_GT(best, 60);  // 1 kHz, a third of the way up
        EXPECT_LT(best, 110);
        int32_t sec = -1;
        EXPECT_EQ(vbmp3_getState(&sec), 1);
        EXPECT_EQ(sec, 0);
        vbmp3_stop();
    }
    // What the deep one played so far has every bit.
    const std::vector<int32_t> got = ReadCapture(g_alsa.capturePath, 4);
    const std::vector<int32_t> ref = Ffmpeg32(P("tone24.flac"), 2);
    ASSERT_GT(got.size(), 96000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.begin()));
}

TEST_F(CodedTest, BrokenFilesAreRefusedOrEndCleanly) {
    ASSERT_TRUE(Encode("tone.wav", "whole.flac", "-c:a flac"));
    const std::string flac = ReadAll(P("whole.flac"));
    std::string rnd;
    uint32_t seed = 3;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        rnd.push_back(static_cast<char>(seed >> 24));
    }
    const std::pair<const char*, std::string> refused[] = {
        {"random.opus", rnd},
        {"head.flac", flac.substr(0, 300)},  // metadata only, no frame
        {"junk.flac", "fLaC" + rnd},
        {"junk.ogg", "OggS" + rnd},
        {"junk.m4a", std::string("\0\0\0\x20" "ftypM4A ", 12) + rnd},
        {"tiny.opus", "OggS"},
    };
    for (const auto& [name, data] : refused) {
        SCOPED_TRACE(name);
        WriteAll(P(name), data);
        EXPECT_LT(vbmp3_getFileType(P(name).c_str()), 0);
        EXPECT_EQ(vbmp3_open(P(name).c_str(), nullptr), 0);
        EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_FORMAT);
    }
    // Cut in the middle of its frames: plays what is there, then ends.
    WriteAll(P("half.flac"), flac.substr(0, flac.size() / 2));
    InputInfo info{};
    const std::vector<int16_t> got = PlayFast(P("half.flac"), &info);
    const std::vector<int16_t> ref = WaveAsPlayed(ReadAll(P("tone.wav")));
    EXPECT_GT(got.size(), ref.size() / 4);
    EXPECT_LT(got.size(), ref.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(ref.size() / 4), ref.begin()));
}

// ---- tags ----

TagInfo Record(const char* title, const char* artist, const char* album, const char* year,
               const char* comment, int genre) {
    TagInfo t{};
    auto put = [](char* field, size_t width, const char* text) { memcpy(field, text, strnlen(text, width)); };
    put(t.title, sizeof t.title, title);
    put(t.artist, sizeof t.artist, artist);
    put(t.album, sizeof t.album, album);
    put(t.year, sizeof t.year, year);
    put(t.comment, sizeof t.comment, comment);
    t.genre = genre;
    return t;
}

TEST_F(CodedTest, TagsRoundTripThroughTheFilesOwnTagKinds) {
    struct Case {
        const char* name;
        const char* options;
        const char* titleKey;  // mutagen's key
    };
    const Case cases[] = {
        {"tag.flac", "-c:a flac", "title"},
        {"tag.ogg", "-c:a libvorbis", "title"},
        {"tag.opus", "-c:a libopus", "title"},
        {"tag.m4a", "-c:a aac", "\xc2\xa9nam"},
        {"tag.wv", "-c:a wavpack", "title"},
        {"tag.aiff", "-c:a pcm_s16be -write_id3v2 1", "tit2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Encode("tone.wav", c.name, std::string(c.options) + " -metadata title=Old -metadata composer=Keep"));
        const std::vector<int16_t> before = PlayFast(P(c.name));
        const TagInfo in = Record("曲名 Title", "Artist", "Album", "2024", "a comment", 17);
        ASSERT_NE(vbmp3_setTagInfo(P(c.name).c_str(), &in, 1, 1), 0);
        const std::string tags = MutagenTags(P(c.name));
        EXPECT_NE(tags.find(std::string(c.titleKey) + "=曲名 Title\n"), std::string::npos) << tags;
        EXPECT_NE(tags.find("Artist"), std::string::npos) << tags;
        EXPECT_NE(tags.find("2024"), std::string::npos) << tags;
        EXPECT_NE(tags.find("Rock"), std::string::npos) << tags;
        EXPECT_NE(tags.find("a comment"), std::string::npos) << tags;
        EXPECT_NE(tags.find("Keep"), std::string::npos) << tags;  // other fields stay
        EXPECT_EQ(tags.find("Old"), std::string::npos) << tags;
        // Read back through the library, and the audio is untouched.
        TagInfo out{};
        ASSERT_EQ(vbmp3_getFileInfo(P(c.name).c_str(), &out, nullptr), 1);
        EXPECT_EQ(Field(out.title, sizeof out.title), "曲名 Title");
        EXPECT_EQ(Field(out.artist, sizeof out.artist), "Artist");
        EXPECT_EQ(Field(out.album, sizeof out.album), "Album");
        EXPECT_EQ(Field(out.year, sizeof out.year), "2024");
        EXPECT_EQ(Field(out.comment, sizeof out.comment), "a comment");
        EXPECT_EQ(out.genre, 17);
        EXPECT_TRUE(vbmp3_getFileType(P(c.name).c_str()) & VBMP3_FT_TAG);
        InputInfo info{};
        EXPECT_TRUE(PlayFast(P(c.name), &info) == before);
        EXPECT_EQ(Field(info.title, sizeof info.title), "曲名 Title");
        ASSERT_EQ(vbmp3_getTagInfo(&out), 1);
        EXPECT_EQ(Field(out.artist, sizeof out.artist), "Artist");
        // Empty fields remove theirs.
        const TagInfo cleared = Record("", "", "", "", "", -1);
        ASSERT_NE(vbmp3_setTagInfo(P(c.name).c_str(), &cleared, 1, 1), 0);
        const std::string left = MutagenTags(P(c.name));
        EXPECT_EQ(left.find("Artist"), std::string::npos) << left;
        EXPECT_NE(left.find("Keep"), std::string::npos) << left;
        // Only a field the record lacks is left: no tag to show.
        EXPECT_EQ(vbmp3_getFileInfo(P(c.name).c_str(), &out, nullptr), 0);
        EXPECT_FALSE(vbmp3_getFileType(P(c.name).c_str()) & VBMP3_FT_TAG);
    }
    // Read-only: refused, the file as it was.
    const std::string before = ReadAll(P("tag.flac"));
    fs::permissions(P("tag.flac"), fs::perms::owner_read | fs::perms::group_read);
    const TagInfo in = Record("X", "", "", "", "", -1);
    EXPECT_EQ(vbmp3_setTagInfo(P("tag.flac").c_str(), &in, 1, 1), 0);
    EXPECT_TRUE(ReadAll(P("tag.flac")) == before);
    // Nothing to write with: refused.
    fs::permissions(P("tag.flac"), fs::perms::owner_all);
    EXPECT_EQ(vbmp3_setTagInfo(P("tag.flac").c_str(), &in, 0, 0), 0);
}

// An Ogg file whose pages run past its end (cut short, or a page claiming
// more than there is): the tag is not written and the file stays as it was.
// TagLib moved a negative length over the heap writing the first one.
TEST_F(CodedTest, OggPagesRunningPastTheEndAreNotWrittenOver) {
    // A comment of 100 KB spans many pages, far beyond the first 8 KB.
    ASSERT_TRUE(Encode("tone.wav", "long.ogg",
                       "-t 1 -c:a libvorbis -metadata comment=" + std::string(100000, 'c')));
    const std::string whole = ReadAll(P("long.ogg"));
    ASSERT_GT(whole.size(), 100000u);
    // The last page's segment count raised: its lacing values take in body
    // bytes, and the page claims more than the file holds.
    std::string lying = whole;
    const size_t last = lying.rfind("OggS");
    ASSERT_NE(last, std::string::npos);
    lying[last + 26] = '\xff';
    // The end of the third page: the one that ends the comment and holds the
    // setup header.
    size_t third = 0;
    for (int page = 0; page < 3; ++page) {
        ASSERT_LE(third + 27, whole.size());
        const size_t segments = static_cast<unsigned char>(whole[third + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(whole[third + 27 + i]);
        third += 27 + segments + body;
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"the setup header's page cut short (TagLib's heap overflow)", whole.substr(0, third - 244)},
        {"cut inside the comment pages", whole.substr(0, 60000)},
        {"cut inside the second page's header", whole.substr(0, whole.find("OggS", 4) + 10)},
        {"the whole file, a page claiming more", lying},
    };
    const TagInfo in = Record("Title", "Artist", "", "", "", -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(P("cut.ogg"), c.bytes);
        EXPECT_EQ(vbmp3_setTagInfo(P("cut.ogg").c_str(), &in, 1, 1), 0);
        EXPECT_TRUE(ReadAll(P("cut.ogg")) == c.bytes);
    }
    // The whole file still takes its tag.
    WriteAll(P("cut.ogg"), whole);
    EXPECT_NE(vbmp3_setTagInfo(P("cut.ogg").c_str(), &in, 1, 1), 0);
    EXPECT_NE(MutagenTags(P("cut.ogg")).find("title=Title\n"), std::string::npos);
}

TEST_F(CodedTest, LyricsInTheTagAreFoundLikeALyrics3Tag) {
    ASSERT_TRUE(Encode("tone.wav", "lyr.flac", "-c:a flac -metadata 'LYRICS=[00:01.00]Hello\n[00:02.50]World'"));
    ASSERT_TRUE(Encode("tone.wav", "lyr.m4a", "-c:a aac -metadata 'lyrics=[00:01.00]Hello\n[00:02.50]World'"));
    ASSERT_TRUE(Encode("tone.wav", "plain.ogg", "-c:a libvorbis -metadata title=NoLyrics"));
    for (const char* name : {"lyr.flac", "lyr.m4a"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(vbmp3_getFileType(P(name).c_str()) & VBMP3_FT_LYRICS3);
        InputInfo info;
        ASSERT_EQ(vbmp3_open(P(name).c_str(), &info), 1);
        vbmp3_clearLyrics();
        ASSERT_EQ(vbmp3_readLyrics3Data(), 1);
        EXPECT_EQ(vbmp3_checkTimeTag(), 1);
        std::vector<char> text(60000);
        EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(P(name).c_str(), nullptr, text.data(), nullptr, nullptr), 2);
        EXPECT_EQ(std::string(text.data()).substr(0, 16), "[00:01.00]Hello\n");
    }
    EXPECT_FALSE(vbmp3_getFileType(P("plain.ogg").c_str()) & VBMP3_FT_LYRICS3);
    InputInfo info;
    ASSERT_EQ(vbmp3_open(P("plain.ogg").c_str(), &info), 1);
    EXPECT_EQ(vbmp3_readLyrics3Data(), 0);
}

}  // namespace
