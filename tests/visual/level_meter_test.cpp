// Group 1: level meters.
#include "vis_test_support.h"
#include "visual/level_meter_modes.h"

namespace quorvex::visual::testing {
namespace {

using LevelMeter = VisFixture;

TEST(Gradients, SpotValues) {
    struct Case {
        QRgb (*gradient)(int64_t);
        int i;
        QRgb rgb;
    };
    const Case cases[] = {
        {GradientA, 0, qRgb(0, 0, 255)},    {GradientA, 20, qRgb(64, 255, 96)},
        {GradientA, 39, qRgb(255, 32, 0)},  {GradientA, 40, qRgb(255, 0, 0)},
        {GradientB, 31, qRgb(0, 248, 255)}, {GradientB, 72, qRgb(255, 128, 0)},
        {GradientC, 19, qRgb(112, 255, 0)}, {GradientC, 20, qRgb(255, 255, 0)},  // the jump
        {GradientC, 30, qRgb(255, 32, 0)},  {GradientD, 77, qRgb(200, 188, 0)},  // 187.5 -> 188
        {GradientD, 79, qRgb(200, 162, 0)}, {GradientD, 33, qRgb(0, 162, 188)},  // 162.5 -> 162
        {GradientE, 0, qRgb(0, 0, 255)},    {GradientE, 29, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Lit({0, c.i, c.gradient(c.i)}), Lit({0, c.i, c.rgb}));
}

TEST_F(LevelMeter, PausedLeavesTheFrameAndFetchesNothing) {
    data.SetWave(50, 50);
    for (int v = 0; v <= 5; ++v) {
        Scribble();
        Tick(10 + v, 2);
        EXPECT_TRUE(IsScribble()) << v;
    }
    EXPECT_EQ(data.waveCalls, 0);
}

TEST_F(LevelMeter, SilenceIsBlackInVariants0To4) {
    data.SetWave(0, 0);
    for (int v = 0; v <= 4; ++v) {
        Scribble();
        Tick(10 + v);
        EXPECT_TRUE(IsBlack()) << v;
    }
}

TEST_F(LevelMeter, CentreBarsForLevel41) {
    data.SetWave(0, 0);
    data.wave.L[3] = -41;  // PL = 41: n = 20
    Tick(10);
    std::vector<Lit> row6;
    for (int x = 22; x <= 62; x += 2) row6.push_back({x, 6, GradientA(std::abs(x - 42))});
    std::vector<Lit> expected;
    for (int y = 6; y <= 12; ++y) {
        for (Lit l : row6) expected.push_back({l.x, y, l.color});
    }
    EXPECT_EQ(LitPixels(picture), expected);
}

TEST_F(LevelMeter, WedgeForLevel100ReachesFullHeightAt84) {
    data.SetWave(100, 0);
    Tick(11);
    auto height = [&](int x) {
        int h = 0;
        while (h < 30 && picture.Pixel(x, 6 + h) != 0xff000000u) ++h;
        return h;
    };
    EXPECT_EQ(height(0), 1);
    EXPECT_EQ(height(1), 0);  // odd columns stay black
    EXPECT_EQ(height(6), 2);
    EXPECT_EQ(height(40), 7);
    EXPECT_EQ(height(84), 15);
    EXPECT_EQ(picture.Pixel(84, 20), GradientB(84));
    EXPECT_EQ(picture.Pixel(84, 21), 0xff000000u);
    size_t lit = 0;  // column x (even) is min(x div 6 + 1, 15) high
    for (int x = 0; x <= 84; x += 2) lit += std::min(x / 6 + 1, 15);
    EXPECT_EQ(LitPixels(picture).size(), lit);
}

TEST_F(LevelMeter, VerticalBarsRiseFromTheBottomEdge) {
    data.SetWave(30, 0);  // n = 10: i = 2..10 visible (i = 0 is row 30)
    Tick(13);
    for (int x = 14; x <= 34; ++x) {
        for (int y = 0; y < 30; ++y) {
            const bool lit = y >= 20 && y <= 28 && y % 2 == 0;
            EXPECT_EQ(picture.Pixel(x, y), lit ? GradientC(30 - y) : 0xff000000u) << x << "," << y;
        }
    }
    EXPECT_EQ(picture.Pixel(35, 28), 0xff000000u);
    EXPECT_EQ(picture.Pixel(50, 28), 0xff000000u);  // right channel silent
}

TEST_F(LevelMeter, RingGaugeClosesAtLevel100) {
    data.SetWave(50, 100);
    Tick(14);
    EXPECT_EQ(picture.Pixel(8, 15), GradientD(0));   // left gauge starts on its left side
    EXPECT_EQ(picture.Pixel(23, 0), GradientD(50));  // and reaches the top at 50
    EXPECT_EQ(picture.Pixel(31, 15), 0xff000000u);   // but not the far side
    EXPECT_EQ(picture.Pixel(77, 15), GradientD(0));  // right gauge starts on its right side
    EXPECT_EQ(picture.Pixel(54, 15), GradientD(100));
    EXPECT_FLOAT_EQ(vis.shared().SpinAngleL, static_cast<float>(100 * 1.8 * 3.1415927f / 180));
}

TEST_F(LevelMeter, ScrollingHistoryMovesOutwardsAndKeepsTheGapColumns) {
    Scribble();
    data.SetWave(30, 15);  // n = 10 and 5
    Tick(15);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(picture.Pixel(39, 29 - i), i < 10 ? GradientE(i) : 0xff000000u);
        EXPECT_EQ(picture.Pixel(45, 29 - i), i < 5 ? GradientE(i) : 0xff000000u);
    }
    EXPECT_EQ(picture.Pixel(0, 3), Opaque(3, 3, 99));  // scribble moved left by 3
    EXPECT_EQ(picture.Pixel(84, 3), Opaque(81, 3, 99));
    data.SetWave(0, 0);
    Tick(15);
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(picture.Pixel(39, y), 0xff000000u);  // PL = 0: all black
        EXPECT_EQ(picture.Pixel(36, y), y >= 20 ? GradientE(29 - y) : 0xff000000u);
        EXPECT_EQ(picture.Pixel(48, y), y >= 25 ? GradientE(29 - y) : 0xff000000u);
        for (int x : {37, 38, 46, 47}) EXPECT_EQ(picture.Pixel(x, y), Opaque(x, y, 99));
    }
}

}  // namespace
}  // namespace quorvex::visual::testing
