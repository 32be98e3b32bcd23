// libvbmp3's background encoder: WAVE in, MP3 out, decoded back with libmpg123.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "alloc_failure.h"
#include "audio_check.h"
#include "thread_failure.h"
#include "vbmp3.h"

using namespace audio_check;

namespace {

// Polls until the encoding ends; returns the positions seen.
std::vector<int32_t> WaitForEnd(int seconds = 30) {
    std::vector<int32_t> seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int32_t pos = -1, other = -2;
        int32_t running = vbmp3_getEncodeState(&pos, &other);
        seen.push_back(pos);
        if (!running) break;
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "encoding did not end";
            vbmp3_encodeStop();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen;
}

struct Format {
    int rate, channels, bits;
};

class EncodeFormats : public ::testing::TestWithParam<Format> {};

TEST_P(EncodeFormats, ToneSurvivesWithExactLength) {
    const Format f = GetParam();
    TempDir dir;
    const int64_t frames = f.rate * 3 + 123;
    const double hz = 440.0;
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(f.rate, f.channels, f.bits, frames, hz, 0.5)));
    EncodeInfo info{};
    ASSERT_EQ(vbmp3_encodeOpen((dir / "in.wav").c_str(), &info), 1);
    EXPECT_EQ(info.value[0], f.rate);
    EXPECT_EQ(info.value[1], f.channels);
    EXPECT_EQ(info.value[2], std::abs(f.bits));
    EXPECT_EQ(info.value[3], 3);
    ASSERT_EQ(vbmp3_encodeStart((dir / "out.mp3").c_str()), 1);
    std::vector<int32_t> seen = WaitForEnd();
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    int32_t pos = -1, other = -2;
    EXPECT_EQ(vbmp3_getEncodeState(&pos, &other), 0);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(other, 100);

    Decoded d = Decode(dir / "out.mp3");
    ASSERT_TRUE(d.ok);
    const int out = f.rate == 37800 ? 44100 : f.rate;  // not an MPEG rate: the next one up
    EXPECT_EQ(d.rate, out);
    EXPECT_EQ(d.channels, f.channels);
    // The LAME header gives the exact length (gapless decoding).
    EXPECT_EQ(d.frames(), (frames * out + f.rate / 2) / f.rate);
    EXPECT_EQ(d.headerLength, d.frames());
    Tone t = Measure(d);
    EXPECT_NEAR(t.hz, hz, hz * 0.01);
    EXPECT_NEAR(20 * std::log10(t.rms / (0.5 / std::sqrt(2.0))), 0.0, 1.0);  // level within 1 dB
    FrameWalk w = WalkFrames(ReadFile(dir / "out.mp3"));
    EXPECT_TRUE(w.clean);
    EXPECT_EQ(dir.Names().size(), 2u);  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodeFormats,
                         ::testing::Values(Format{44100, 2, 16}, Format{22050, 1, 8},
                                           Format{48000, 2, 24}, Format{8000, 1, 16},
                                           Format{32000, 2, -32}, Format{11025, 2, 32},
                                           Format{37800, 2, 16}));

TEST(Encode, StopLeavesAPlayablePartialFile) {
    TempDir dir;
    const int rate = 44100;
    ASSERT_TRUE(WriteFile(dir / "long.wav", ToneWave(rate, 2, 16, rate * 120, 1000.0, 0.3)));
    ASSERT_TRUE(WriteFile(dir / "out.mp3", "old content"));  // replaced, not appended to
    EncodeInfo info{};
    ASSERT_EQ(vbmp3_encodeOpen((dir / "long.wav").c_str(), &info), 1);
    EXPECT_EQ(info.value[3], 120);
    ASSERT_EQ(vbmp3_encodeStart((dir / "out.mp3").c_str()), 1);
    EXPECT_EQ(vbmp3_encodeStart((dir / "other.mp3").c_str()), 0);  // one at a time
    int32_t pos = 0;
    while (vbmp3_getEncodeState(&pos, nullptr) && pos < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(pos, 2);
    ASSERT_EQ(vbmp3_encodeStop(), 1);
    int32_t percent = 0;
    EXPECT_EQ(vbmp3_getEncodeState(&pos, &percent), 0);
    EXPECT_EQ(vbmp3_encodeStop(), 0);
    EXPECT_GE(percent, 0);
    EXPECT_LT(percent, 100);
    Decoded d = Decode(dir / "out.mp3");
    ASSERT_TRUE(d.ok);
    // After a stop the position is the length of what the file holds.
    EXPECT_GT(d.frames(), 0);
    EXPECT_EQ(d.frames() / rate, pos);
    EXPECT_EQ(d.headerLength, d.frames());
    EXPECT_NEAR(Measure(d).hz, 1000.0, 10.0);
    EXPECT_EQ(dir.Names().size(), 2u);
}

TEST(Encode, BadSourcesAreRefusedQuickly) {
    TempDir dir;
    std::string tone = ToneWave(22050, 1, 16, 22050, 440, 0.5);
    std::string lying = tone;
    lying[40] = lying[41] = lying[42] = '\x7F';  // data size far beyond the file
    std::string mp3InWave = WaveHeader(44100, 2, 16, 1000, 0x55) + std::string(1000, '\xFF');
    const std::pair<const char*, std::string> bad[] = {
        {"empty.wav", ""},
        {"zero.wav", WaveHeader(44100, 2, 16, 0)},
        {"mp3.wav", mp3InWave},
        {"rawmp3.wav", std::string("\xFF\xFB\x90\x64") + std::string(2000, '\0')},
        {"hirate.wav", ToneWave(96000, 2, 16, 1000, 440, 0.5)},
        {"fourch.wav", WaveHeader(44100, 4, 16, 800) + std::string(800, '\0')},
        {"bits12.wav", WaveHeader(44100, 1, 12, 800) + std::string(800, '\0')},
        {"cut.wav", tone.substr(0, 30)},
        {"nodata.wav", tone.substr(0, 36)},
    };
    for (const auto& [name, bytes] : bad) {
        ASSERT_TRUE(WriteFile(dir / name, bytes));
        EncodeInfo info{};
        EXPECT_EQ(vbmp3_encodeOpen((dir / name).c_str(), &info), 0) << name;
        EXPECT_EQ(vbmp3_encodeStart((dir / "x.mp3").c_str()), 0) << name;
    }
    EXPECT_EQ(vbmp3_encodeOpen(dir.path.c_str(), nullptr), 0);
    ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0644), 0);
    EXPECT_EQ(vbmp3_encodeOpen((dir / "fifo.wav").c_str(), nullptr), 0);  // not waited on
    EXPECT_EQ(vbmp3_encodeOpen(nullptr, nullptr), 0);
    EXPECT_EQ(vbmp3_encodeOpen((dir / "missing.wav").c_str(), nullptr), 0);

    // A lying data size: what the file holds is encoded.
    ASSERT_TRUE(WriteFile(dir / "lying.wav", lying));
    EncodeInfo info{};
    ASSERT_EQ(vbmp3_encodeOpen((dir / "lying.wav").c_str(), &info), 1);
    EXPECT_EQ(info.value[3], 1);
    ASSERT_EQ(vbmp3_encodeStart((dir / "lying.mp3").c_str()), 1);
    WaitForEnd();
    Decoded d = Decode(dir / "lying.mp3");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.frames(), 22050);
}

TEST(Encode, DestinationProblems) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(8000, 1, 16, 8000, 440, 0.5)));
    EXPECT_EQ(vbmp3_encodeStart((dir / "x.mp3").c_str()), 0);  // nothing opened
    ASSERT_EQ(vbmp3_encodeOpen((dir / "in.wav").c_str(), nullptr), 1);
    EXPECT_EQ(vbmp3_encodeStart((dir / "no/such/folder.mp3").c_str()), 0);
    EXPECT_EQ(vbmp3_encodeStart(dir.path.c_str()), 0);  // a folder
    EXPECT_EQ(vbmp3_encodeStart(nullptr), 0);
    // The open source is still there for a good destination; only once.
    ASSERT_EQ(vbmp3_encodeStart((dir / "ok.mp3").c_str()), 1);
    WaitForEnd();
    EXPECT_EQ(vbmp3_encodeStart((dir / "again.mp3").c_str()), 0);
    EXPECT_TRUE(Decode(dir / "ok.mp3").ok);
}

// Without threads to be had the encoding never takes the process down: no
// thread for the encoding fails the start (the source stays open for
// another); no threads for the segments of a long source encode them one
// after the other on the encoding's own thread, with the same result.
TEST(Encode, NoThreadsLeft) {
    TempDir dir;
    const int rate = 44100;
    const int64_t frames = int64_t(rate) * 25 + 77;  // long enough for segments
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(rate, 2, 16, frames, 660.0, 0.4)));
    for (long allowed : {0L, 1L}) {
        SCOPED_TRACE(allowed);
        ASSERT_EQ(vbmp3_encodeOpen((dir / "in.wav").c_str(), nullptr), 1);
        thread_failure::FailAfter(allowed);
        int32_t started = -1;
        EXPECT_NO_THROW(started = vbmp3_encodeStart((dir / "out.mp3").c_str()));
        if (allowed == 0) {
            EXPECT_EQ(started, 0);
            EXPECT_EQ(vbmp3_getEncodeState(nullptr, nullptr), 0);
            EXPECT_EQ(dir.Names().size(), 1u);  // no new file left behind
            thread_failure::FailAfter(-1);
            started = vbmp3_encodeStart((dir / "out.mp3").c_str());
        }
        ASSERT_EQ(started, 1);
        WaitForEnd(120);
        const long failed = thread_failure::Failed();
        thread_failure::FailAfter(-1);
        if (std::thread::hardware_concurrency() > 1 && allowed == 1) {
            EXPECT_GT(failed, 0);
        }
        int32_t other = -2;
        EXPECT_EQ(vbmp3_getEncodeState(nullptr, &other), 0);
        EXPECT_EQ(other, 100);
        Decoded d = Decode(dir / "out.mp3");
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.frames(), frames);
        EXPECT_NEAR(Measure(d).hz, 660.0, 6.6);
        EXPECT_TRUE(WalkFrames(ReadFile(dir / "out.mp3")).clean);
        EXPECT_EQ(dir.Names().size(), 2u);
    }
}

// Every allocation of the calling thread failing in turn: the calls return
// 0 or 1 and never throw.
TEST(Encode, AllocationFailureNeverEscapesACall) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "in.wav", ToneWave(8000, 1, 16, 8000, 440, 0.5)));
    const std::string in = dir / "in.wav", out = dir / "out.mp3";
    long n = alloc_failure::Sweep([&](long) {
        int32_t r = -1;
        EXPECT_NO_THROW(r = vbmp3_encodeOpen(in.c_str(), nullptr));
        EXPECT_TRUE(r == 0 || r == 1) << r;
    });
    EXPECT_GT(n, 1);
    for (n = 0;; ++n) {
        ASSERT_EQ(vbmp3_encodeOpen(in.c_str(), nullptr), 1);
        alloc_failure::FailAt(n);
        int32_t r = -1;
        EXPECT_NO_THROW(r = vbmp3_encodeStart(out.c_str()));
        const bool fired = alloc_failure::Fired();
        alloc_failure::FailAt(-1);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        vbmp3_encodeStop();
        if (!fired) {
            EXPECT_EQ(r, 1);
            break;
        }
    }
    EXPECT_GT(n, 1);
}

}  // namespace
