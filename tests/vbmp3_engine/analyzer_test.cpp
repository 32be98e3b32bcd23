// The analysis ring on its own: block copies across the wrap, frames taken
// back and written again, and a reader that copies while the writer runs
// flat out (run it under ThreadSanitizer to check the hand-over).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "analyzer.h"

namespace {

using vbmp3::engine::Analyzer;
constexpr int kN = Analyzer::kPoints;

// Frame f reads (f mod 200) - 100 on the left and its negative on the
// right in the wave data (full scale maps to +-100).
int16_t Sample(int64_t f) { return static_cast<int16_t>((f % 200 - 100) * 327); }
int Expected(int64_t f) { return static_cast<int>(f % 200 - 100); }

void PushRange(Analyzer& a, int64_t first, int64_t last, long block, int sign = 1) {
    std::vector<int16_t> lr;
    for (int64_t f = first; f < last; f += block) {
        long n = static_cast<long>(std::min<int64_t>(block, last - f));
        lr.resize(static_cast<size_t>(2 * n));
        for (long i = 0; i < n; ++i) {
            lr[2 * i] = static_cast<int16_t>(sign * Sample(f + i));
            lr[2 * i + 1] = static_cast<int16_t>(-sign * Sample(f + i));
        }
        a.push(lr.data(), n, f);
    }
}

TEST(AnalyzerRing, WaveIsTheFramesEndingAtTheAskedFrameAcrossTheWrap) {
    Analyzer a;
    a.start(44100);
    const int64_t end = 2 * Analyzer::kRing + 777;  // twice round the ring
    PushRange(a, 0, end, 1153);
    int32_t l[kN], r[kN];
    // Ends just past the wrap, inside, at the last frame, and beyond what
    // was written (clamped to it).
    for (int64_t at : {2 * Analyzer::kRing + 100, end - 5000, end, end + 99999}) {
        ASSERT_TRUE(a.wave(at, l, r)) << at;
        int64_t last = std::min(at, end);
        for (int i = 0; i < kN; ++i) {
            ASSERT_EQ(l[i], Expected(last - kN + i)) << at << " " << i;
            ASSERT_EQ(r[i], -Expected(last - kN + i)) << at << " " << i;
        }
    }
    // Frames older than three quarters of the ring are gone.
    EXPECT_FALSE(a.wave(end - Analyzer::kRing, l, r));
    EXPECT_EQ(l[0], 0);
    // Frames before the first one read as silence.
    Analyzer fresh;
    fresh.start(44100);
    PushRange(fresh, 0, 100, 100);
    ASSERT_TRUE(fresh.wave(100, l, r));
    EXPECT_EQ(l[kN - 101], 0);
    EXPECT_EQ(l[kN - 100], Expected(0));
    EXPECT_EQ(l[kN - 1], Expected(99));
}

TEST(AnalyzerRing, FramesTakenBackAndWrittenAgainReadAsTheNewOnes) {
    Analyzer a;
    a.start(44100);
    PushRange(a, 0, 100000, 1152);
    PushRange(a, 90000, 95000, 1152, -1);  // taken back to 90000, written inverted
    int32_t l[kN], r[kN];
    ASSERT_TRUE(a.wave(100000, l, r));  // clamped to what is written now
    for (int i = 0; i < kN; ++i) ASSERT_EQ(l[i], -Expected(95000 - kN + i)) << i;
    std::vector<int16_t> lr(2 * 10);
    ASSERT_TRUE(a.copy(89995, 10, lr.data()));
    EXPECT_EQ(lr[0], Sample(89995));
    EXPECT_EQ(lr[2 * 5], -Sample(90000));
}

// The writer keeps going until the reader has had its reads, so the test
// holds however the two threads are scheduled; every read taken is whole.
TEST(AnalyzerRing, AReaderBesideAWriterRunningFlatOutGetsWholeBlocks) {
    constexpr int kReads = 20;
    constexpr int64_t kMostRings = 20000;  // a reader that never gets one ends the test
    Analyzer a;
    a.start(44100);
    std::atomic<int> good{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int64_t ring = 0; good < kReads && ring < kMostRings; ++ring)
            PushRange(a, ring * Analyzer::kRing, (ring + 1) * Analyzer::kRing, 1152);
        done = true;
    });
    int32_t l[kN], r[kN];
    bool whole = true;
    while (!done && good < kReads && whole) {
        if (!a.wave(INT64_MAX / 2, l, r)) continue;
        ++good;
        // Consecutive frames: each value one above the last, modulo 200.
        for (int i = 1; i < kN && whole; ++i) {
            whole = (l[i] + 100) % 200 == (l[i - 1] + 101) % 200 && r[i] == -l[i];
            EXPECT_TRUE(whole) << "read " << good << ", frame " << i;
        }
    }
    const int reads = good;
    good = kReads;  // the writer stops
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(reads, kReads) << "no read taken beside the writer";
}

}  // namespace
