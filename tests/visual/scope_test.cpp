// Group 0: oscilloscopes.
#include <cmath>

#include "vis_test_support.h"

namespace quorvex::visual::testing {
namespace {

using Scope = VisFixture;

TEST_F(Scope, SilentVerticalTracesAreTwoLinesAtX25AndX60) {
    data.SetWave(0, 0);
    Scribble();
    Tick(0);
    std::string expected;
    for (int y = 0; y < 30; ++y) {
        std::string row(85, '.');
        if (y <= 27) row[25] = row[60] = '#';  // the last point (y = 28) is not drawn
        expected += row + "\n";
    }
    EXPECT_EQ(Picture(picture), expected);
    EXPECT_EQ(picture.Pixel(25, 0), kForeColor);
}

TEST_F(Scope, HorizontalTracesMirrorTheRightChannel) {
    data.SetWave(7, 7);  // left 14 + 1, right 14 - 1
    Tick(1);
    std::string expected;
    for (int y = 0; y < 30; ++y) {
        std::string row(85, '.');
        if (y == 13 || y == 15) {
            for (int x = 0; x <= 83; ++x) row[x] = '#';
        }
        expected += row + "\n";
    }
    EXPECT_EQ(Picture(picture), expected);
}

TEST_F(Scope, RotatingCrossMovesOnlyWhilePlaying) {
    data.SetWave(0, 0);
    ScopeState& s = vis.scope();
    Tick(2);
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{2, 0, 0}));
    for (int i = 0; i < 41; ++i) Tick(2);
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{84, 0, 1}));
    const std::string before = Picture(picture);
    Tick(2, 2);  // paused: the point stays, the traces are redrawn alike
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{84, 0, 1}));
    EXPECT_EQ(Picture(picture), before);
    Tick(0);  // another mode in between keeps the point
    for (int i = 0; i < 29; ++i) Tick(2);
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{84, 29, 2}));
    for (int i = 0; i < 42; ++i) Tick(2);
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{0, 29, 3}));
    for (int i = 0; i < 29; ++i) Tick(2);
    EXPECT_EQ((std::array<int, 3>{s.SweepPos, s.SweepY, s.SweepPhase}),
              (std::array<int, 3>{0, 0, 0}));
    // In phase 0 at p = 0 in silence the first trace is the diagonal from
    // (0, 0) towards (85, 30) and the second its mirror image.
    Tick(2, 2);
    EXPECT_EQ(picture.Pixel(0, 0), kForeColor);
    EXPECT_EQ(picture.Pixel(84, 0), kForeColor);
    EXPECT_EQ(picture.Pixel(42, 15), kForeColor);
}

TEST_F(Scope, RadialBurstsReachAQuarterOfTheMagnitude) {
    data.SetWave(40, -40);
    Tick(3);
    EXPECT_EQ(picture.Pixel(31, 15), kForeColor);  // i = 0: towards (32, 15), end excluded
    EXPECT_EQ(picture.Pixel(32, 15), 0xff000000u);
    EXPECT_EQ(picture.Pixel(53, 15), kForeColor);  // right, i = 0: angle 255 pi / 128
    for (const Lit& p : LitPixels(picture)) {
        const int cx = p.x < 42 ? 22 : 62;
        EXPECT_LE(std::hypot(p.x - cx, p.y - 15), 10.0) << p;
    }
}

TEST_F(Scope, RipplesFollowTheSignOfTheLargestSample) {
    struct Case {
        int32_t peak;
        std::vector<std::array<int, 2>> radii;  // rx, ry for j = 20, 40, ...
    };
    const Case cases[] = {
        {-80, {{3, 4}, {5, 7}, {8, 11}, {10, 15}}},  // taller than wide
        {80, {{4, 3}, {7, 5}, {11, 8}, {15, 10}}},   // wider than tall
        {19, {}},                                    // only j = 0: no mark
    };
    for (const Case& c : cases) {
        data.SetWave(0, 0);
        data.wave.L[7] = c.peak;
        data.wave.L[9] = c.peak > 0 ? -c.peak / 2 : -c.peak / 2;  // smaller, other sign
        Tick(4);
        platform::Canvas expected(85, 30);
        expected.SetForeColor(kForeColor);
        for (const auto& r : c.radii) expected.Ellipse(22 - r[0], 15 - r[1], 22 + r[0], 15 + r[1]);
        EXPECT_EQ(Picture(picture), Picture(expected)) << c.peak;
    }
}

TEST_F(Scope, NeedlesFallBackFiveUnitsPerTick) {
    data.SetWave(100, -60);
    Tick(5);
    EXPECT_EQ(vis.scope().NeedlePeakL, 100);
    EXPECT_EQ(vis.scope().NeedlePeakR, 60);
    data.SetWave(0, 0);
    std::vector<int> left;
    for (int i = 0; i < 21; ++i) {
        Tick(5);
        left.push_back(vis.scope().NeedlePeakL);
    }
    EXPECT_EQ(left.front(), 95);
    EXPECT_EQ(left[18], 5);
    EXPECT_EQ(left[19], 0);  // 20 ticks from full scale to rest
    EXPECT_EQ(left[20], 0);
    // At rest the left needle points left: tip (25 - 26, 29 - 15).
    EXPECT_EQ(picture.Pixel(0, 15), kForeColor);
    EXPECT_EQ(picture.Pixel(24, 28), kForeColor);
    // Scale ticks: d = 90 on the left meter runs from (25, 3) to (25, 0).
    EXPECT_EQ(picture.Pixel(25, 3), kForeColor);
    // A level of 100 brings the needle to about 29.5 degrees: tip (51, 14).
    data.SetWave(100, 0);
    Tick(5);
    EXPECT_EQ(picture.Pixel(50, 15), kForeColor);
}

TEST_F(Scope, StarsTurnFiveDegreesPerTickInSilenceAndHoldWhilePaused) {
    data.SetWave(0, 0);
    Tick(6);
    const float pi = 3.1415927f;
    EXPECT_FLOAT_EQ(vis.shared().SpinAngleL,
                    static_cast<float>(0 - 5.0 * pi / 180 + 2 * double{pi}));
    EXPECT_FLOAT_EQ(vis.scope().SpinAngleR, static_cast<float>(5.0 * pi / 180));
    // Silent stars are the one-pixel circles at the centres.
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{22, 15, kForeColor}, {62, 15, kForeColor}}));
    const float l = vis.shared().SpinAngleL, r = vis.scope().SpinAngleR;
    data.SetWave(70, 0);
    Tick(6, 2);  // paused: no turn, but the level is taken
    EXPECT_EQ(vis.shared().SpinAngleL, l);
    EXPECT_EQ(vis.scope().SpinAngleR, r);
    EXPECT_EQ(vis.scope().NeedlePeakL, 70);
    // r = 10: the ring's box is (12, 5)-(33, 26) exclusive.
    EXPECT_EQ(picture.Pixel(12, 15), kForeColor);
    EXPECT_EQ(picture.Pixel(32, 15), kForeColor);
    EXPECT_EQ(picture.Pixel(22, 5), kForeColor);
    EXPECT_EQ(picture.Pixel(22, 25), kForeColor);
    Tick(6);  // playing: decays first (65), then turns by 65/5 + 5 = 18 degrees
    EXPECT_EQ(vis.scope().NeedlePeakL, 70);
    EXPECT_NEAR(vis.shared().SpinAngleL, l - 18 * pi / 180, 1e-5);
}

}  // namespace
}  // namespace quorvex::visual::testing
