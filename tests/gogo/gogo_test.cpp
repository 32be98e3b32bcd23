// libgogo: configuration items, the frame loop, cancelling and bad input.
#include "gogo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "alloc_failure.h"
#include "audio_check.h"

using namespace audio_check;

namespace {

struct Config {
    int outRate;  // 0: not set
    int kbps;
    int vbr;  // -1: not set
    int mode = 2;
};

// The program's sequence; returns the frame count item and counts the calls.
struct Outcome {
    int32_t detect = -1;
    int32_t announced = -1;
    int calls = 0;
    int32_t last = -1;
};
Outcome Encode(const std::string& src, const std::string& dst, const Config& c,
               int stopAfter = -1) {
    Outcome r;
    EXPECT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, src.c_str()), MPGE_OK);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, dst.c_str()), MPGE_OK);
    if (c.outRate) {
        EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTFREQ, c.outRate, nullptr), MPGE_OK);
    }
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_MODE, c.mode, nullptr), MPGE_OK);
    if (c.vbr >= 0) {
        EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_VBR, c.vbr, nullptr), MPGE_OK);
    }
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_BITRATE, c.kbps, nullptr), MPGE_OK);
    r.detect = MPGE_detectConfigureVB();
    if (r.detect != MPGE_OK) return r;
    EXPECT_EQ(MPGE_getConfigureVB(MPGE_ITEM_FRAMES, &r.announced), MPGE_OK);
    for (;;) {
        r.last = MPGE_processFrameVB();
        ++r.calls;
        if (r.last != MPGE_OK || r.calls == stopAfter || r.calls > r.announced + 100) break;
    }
    EXPECT_EQ(MPGE_closeCoderVB(), MPGE_OK);
    EXPECT_EQ(MPGE_endCoderVB(), MPGE_OK);
    return r;
}

struct Case {
    int inRate, channels, bits;
    double seconds;
    Config config;
    int expectRate;
};

class GogoCases : public ::testing::TestWithParam<Case> {};

TEST_P(GogoCases, FramesAnnouncedAreFramesWrittenAndTheToneSurvives) {
    const Case k = GetParam();
    TempDir dir;
    const int64_t frames = static_cast<int64_t>(k.inRate * k.seconds);
    ASSERT_TRUE(
        WriteFile(dir / "in.wav", ToneWave(k.inRate, k.channels, k.bits, frames, 440.0, 0.5)));
    Outcome r = Encode(dir / "in.wav", dir / "out.mp3", k.config);
    ASSERT_EQ(r.detect, MPGE_OK);
    EXPECT_EQ(r.last, MPGE_FINISHED);
    EXPECT_EQ(r.calls, r.announced);
    EXPECT_EQ(MPGE_processFrameVB(), MPGE_ERR_STATE);  // after endCoder

    std::string bytes = ReadFile(dir / "out.mp3");
    FrameWalk w = WalkFrames(bytes);
    ASSERT_TRUE(w.clean);
    // LAME marks its first frame "Xing" for variable and "Info" for constant bit rate.
    std::string first = bytes.substr(0, 64);
    EXPECT_NE(first.find(k.config.vbr < 0 ? "Info" : "Xing"), std::string::npos);
    EXPECT_EQ(static_cast<int32_t>(w.kbps.size()) - 1, r.announced);  // plus the LAME frame
    EXPECT_EQ(w.rate, k.expectRate);
    std::vector<int> audio(w.kbps.begin() + 1, w.kbps.end());
    if (k.config.vbr < 0) {
        for (int b : audio) EXPECT_EQ(b, k.config.kbps);
    } else {
        EXPECT_GE(*std::min_element(audio.begin(), audio.end()), k.config.kbps);
    }
    Decoded d = Decode(dir / "out.mp3");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, k.expectRate);
    int64_t expected = (frames * k.expectRate + k.inRate / 2) / k.inRate;
    EXPECT_NEAR(static_cast<double>(d.frames()), static_cast<double>(expected), 1152);
    Tone t = Measure(d);
    EXPECT_NEAR(t.hz, 440.0, 4.4);
    EXPECT_NEAR(20 * std::log10(t.rms / (0.5 / std::sqrt(2.0))), 0.0, 1.0);
    EXPECT_EQ(dir.Names().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Items, GogoCases,
    ::testing::Values(
        Case{44100, 2, 16, 2.0, {44100, 128, -1}, 44100},  // the program's defaults
        Case{44100, 2, 16, 1.3, {22050, 64, -1}, 22050},   // resampled down
        Case{22050, 1, 8, 1.0, {48000, 96, -1}, 48000},    // resampled up, 8-bit mono
        Case{48000, 2, 24, 1.0, {0, 192, -1}, 48000},      // rate from the source
        Case{44100, 2, 16, 2.0, {44100, 128, 2}, 44100},   // VBR quality 2, minimum 128
        Case{32000, 2, -32, 1.0, {16000, 48, 9}, 16000},   // VBR, float source, MPEG-2
        Case{11025, 1, 16, 1.0, {8000, 32, -1}, 8000},     // MPEG-2.5
        Case{37800, 2, 16, 1.0, {0, 128, -1}, 44100}));    // not an MPEG rate: next one up

TEST(Gogo, FrameCountIsExactForManyLengths) {
    TempDir dir;
    for (int64_t n : {1, 575, 576, 577, 1151, 1152, 1153, 1729, 44100}) {
        for (int out : {44100, 22050, 48000}) {
            ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(44100, 2, 16, n, 440.0, 0.5)));
            Outcome r = Encode(dir / "in.wav", dir / "out.mp3", {out, 128, -1});
            ASSERT_EQ(r.detect, MPGE_OK);
            EXPECT_EQ(r.last, MPGE_FINISHED) << n << " " << out;
            EXPECT_EQ(r.calls, r.announced) << n << " " << out;
            EXPECT_EQ(static_cast<int32_t>(WalkFrames(ReadFile(dir / "out.mp3")).kbps.size()) - 1,
                      r.announced)
                << n << " " << out;
        }
    }
}

TEST(Gogo, CancelLeavesAPlayablePartialFile) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(44100, 2, 16, 44100 * 20, 1000.0, 0.3)));
    Outcome r = Encode(dir / "in.wav", dir / "out.mp3", {44100, 128, -1}, 100);
    EXPECT_EQ(r.calls, 100);
    EXPECT_EQ(r.last, MPGE_OK);
    Decoded d = Decode(dir / "out.mp3");
    ASSERT_TRUE(d.ok);
    EXPECT_GE(d.frames(), 99 * 1152 - 1105);
    EXPECT_LE(d.frames(), 104 * 1152);
    EXPECT_EQ(d.headerLength, d.frames());
    EXPECT_NEAR(Measure(d).hz, 1000.0, 10.0);
    EXPECT_EQ(dir.Names().size(), 2u);

    // Initialising again while an encoding is unfinished drops it.
    ASSERT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
    ASSERT_EQ(MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, (dir / "in.wav").c_str()), MPGE_OK);
    ASSERT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, (dir / "dropped.mp3").c_str()), MPGE_OK);
    ASSERT_EQ(MPGE_detectConfigureVB(), MPGE_OK);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(MPGE_processFrameVB(), MPGE_OK);
    ASSERT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
    EXPECT_EQ(MPGE_processFrameVB(), MPGE_ERR_STATE);
    EXPECT_EQ(dir.Names().size(), 2u);  // no dropped.mp3, no temporary file
}

TEST(Gogo, BadInputAndOutOfSequenceCalls) {
    TempDir dir;
    EXPECT_EQ(MPGE_endCoderVB(), MPGE_OK);
    EXPECT_EQ(MPGE_processFrameVB(), MPGE_ERR_STATE);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_BITRATE, 128, nullptr), MPGE_ERR_STATE);
    EXPECT_EQ(MPGE_detectConfigureVB(), MPGE_ERR_STATE);
    int32_t v = 0;
    EXPECT_EQ(MPGE_getConfigureVB(MPGE_ITEM_FRAMES, &v), MPGE_ERR_STATE);
    EXPECT_EQ(MPGE_closeCoderVB(), MPGE_OK);
    int32_t states = -1;
    EXPECT_EQ(MPGE_getUnitStatesVB(&states), MPGE_OK);
    EXPECT_GE(states, 0);
    EXPECT_EQ(MPGE_getUnitStatesVB(nullptr), MPGE_ERR_ITEM);

    ASSERT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
    EXPECT_EQ(MPGE_detectConfigureVB(), MPGE_ERR_STATE);  // no paths
    EXPECT_EQ(MPGE_setConfigureVB(99, 1, nullptr), MPGE_ERR_ITEM);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTFREQ, 44000, nullptr), MPGE_ERR_ITEM);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_VBR, 10, nullptr), MPGE_ERR_ITEM);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_BITRATE, 0, nullptr), MPGE_ERR_ITEM);
    EXPECT_EQ(MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, nullptr), MPGE_ERR_ITEM);
    EXPECT_EQ(MPGE_getConfigureVB(MPGE_ITEM_FRAMES, &v), MPGE_ERR_STATE);

    std::string tone = ToneWave(22050, 1, 16, 22050, 440, 0.5);
    const std::pair<const char*, std::string> bad[] = {
        {"empty.wav", ""},
        {"zero.wav", WaveHeader(44100, 2, 16, 0)},
        {"mp3.wav", WaveHeader(44100, 2, 16, 1000, 0x55) + std::string(1000, '\xFF')},
        {"rawmp3.wav", std::string("\xFF\xFB\x90\x64") + std::string(2000, '\0')},
        {"cut.wav", tone.substr(0, 30)},
    };
    for (const auto& [name, bytes] : bad) {
        ASSERT_TRUE(WriteFile(dir / name, bytes));
        Outcome r = Encode(dir / name, dir / "x.mp3", {44100, 128, -1});
        EXPECT_EQ(r.detect, MPGE_ERR_SOURCE) << name;
    }
    ASSERT_TRUE(WriteFile(dir / "good.wav", tone));
    // A data size beyond the end of the file: the frames it really holds.
    std::string lying = tone;
    lying[40] = lying[41] = lying[42] = '\x7F';
    ASSERT_TRUE(WriteFile(dir / "lying.wav", lying));
    Outcome l = Encode(dir / "lying.wav", dir / "lying.mp3", {22050, 64, -1});
    ASSERT_EQ(l.detect, MPGE_OK);
    EXPECT_EQ(l.last, MPGE_FINISHED);
    EXPECT_EQ(l.calls, l.announced);
    EXPECT_EQ(Decode(dir / "lying.mp3").frames(), 22050);
    EXPECT_EQ(Encode(dir / "good.wav", dir / "no/folder/x.mp3", {44100, 128, -1}).detect,
              MPGE_ERR_DEST);
    // The program calls neither close nor end after such a failure: a new
    // encoding still works.
    ASSERT_EQ(MPGE_initializeWorkVB(), MPGE_OK);
    ASSERT_EQ(MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, (dir / "good.wav").c_str()), MPGE_OK);
    ASSERT_EQ(MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, dir.path.c_str()), MPGE_OK);  // a folder
    EXPECT_EQ(MPGE_detectConfigureVB(), MPGE_ERR_DEST);
    Outcome r = Encode(dir / "good.wav", dir / "good.mp3", {44100, 128, -1});
    EXPECT_EQ(r.last, MPGE_FINISHED);
    EXPECT_EQ(r.calls, r.announced);
    std::vector<std::string> names = dir.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "x.mp3"), 0);
}

// Every allocation of an encoding failing in turn (with resampling, so that
// the resampler's are among them): no call throws, every result is one its
// call documents, no file is left but a finished one, and the encoding that
// no longer fails is complete.
TEST(Gogo, AllocationFailureNeverEscapesACall) {
    TempDir dir;
    const int64_t frames = 11025;
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(11025, 2, 16, frames, 440.0, 0.5)));
    const std::string in = dir / "in.wav", out = dir / "out.mp3";
    auto oneOf = [](int32_t r, std::initializer_list<int32_t> allowed) {
        return std::find(allowed.begin(), allowed.end(), r) != allowed.end();
    };
    int32_t last = -1;
    long n = alloc_failure::Sweep([&](long) {
        std::remove(out.c_str());
        last = -1;
        int32_t r = -1;
        EXPECT_NO_THROW(r = MPGE_initializeWorkVB());
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_STATE})) << r;
        EXPECT_NO_THROW(r = MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, in.c_str()));
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_ITEM, MPGE_ERR_STATE})) << r;
        EXPECT_NO_THROW(r = MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, out.c_str()));
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_ITEM, MPGE_ERR_STATE})) << r;
        EXPECT_NO_THROW(r = MPGE_setConfigureVB(MPGE_ITEM_OUTFREQ, 16000, nullptr));
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_ITEM, MPGE_ERR_STATE})) << r;
        EXPECT_NO_THROW(r = MPGE_detectConfigureVB());
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_SOURCE, MPGE_ERR_DEST, MPGE_ERR_ENCODER,
                              MPGE_ERR_STATE}))
            << r;
        for (int calls = 0; r == MPGE_OK && calls < 1000; ++calls) {
            EXPECT_NO_THROW(r = MPGE_processFrameVB());
            EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_FINISHED, MPGE_ERR_STATE, MPGE_ERR_ENCODER,
                                  MPGE_ERR_WRITE}))
                << r;
        }
        last = r;
        EXPECT_NO_THROW(r = MPGE_closeCoderVB());
        EXPECT_TRUE(oneOf(r, {MPGE_OK, MPGE_ERR_WRITE})) << r;
        EXPECT_NO_THROW(r = MPGE_endCoderVB());
        EXPECT_EQ(r, MPGE_OK);
        alloc_failure::Paused paused;
        for (const std::string& name : dir.Names())  // no temporary file
            EXPECT_TRUE(name == "in.wav" || name == "out.mp3") << name;
    });
    EXPECT_GT(n, 10);
    EXPECT_EQ(last, MPGE_FINISHED);
    Decoded d = Decode(out);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.frames(), (frames * 16000 + 11025 / 2) / 11025);
}

}  // namespace
