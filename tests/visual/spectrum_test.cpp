// Groups 3 and 4: spectrum bars, flames and the comet. The test ramp's row
// r is RGB(r + 1, 0, 200), so a bar pixel tells which ramp row it copies.
#include "vis_test_support.h"
#include "visual/spectrum_modes.h"

namespace quorvex::visual::testing {
namespace {

using Spectrum = VisFixture;

QRgb Ramp(int row) { return qRgb(row + 1, 0, 200); }
QRgb Red(int frameIndex) { return qRgb((frameIndex + 1) * 10, 0, 0); }

// The lit pixels of one column, top to bottom.
std::vector<Lit> Column(const platform::Canvas& c, int x) {
    std::vector<Lit> v;
    for (const Lit& l : LitPixels(c)) {
        if (l.x == x) v.push_back(l);
    }
    std::sort(v.begin(), v.end(), [](const Lit& a, const Lit& b) { return a.y < b.y; });
    return v;
}

std::vector<Lit> Bar(int x, int h, int dotY) {
    std::vector<Lit> v;
    for (int y = 30 - h; y < 30; ++y) v.push_back({x, y, y == dotY ? kPeakColor : Ramp(y)});
    return v;
}

TEST_F(Spectrum, FullBarsMixChannelsAndThePeakDotFallsFivePerTick) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[3] = 3;   // column 1: h = 0, p = 0: nothing
    data.spectrum.R[0] = 40;  // column 0: the louder channel counts
    Tick(30);
    EXPECT_EQ(LitPixels(picture), Bar(0, 10, 20));
    data.SetSpectrum(0, 0);
    std::vector<int> dots;
    for (int i = 0; i < 3; ++i) {
        Tick(30);
        dots.push_back(Column(picture, 0).at(0).y);
        EXPECT_EQ(LitPixels(picture).size(), 1u);
    }
    EXPECT_EQ(dots, (std::vector<int>{22, 23, 24}));  // peaks 35, 30, 25
    EXPECT_EQ(vis.spectrum().BarPeakL[0], 25);
    EXPECT_EQ(vis.spectrum().BarPeakL[1], 0);
}

TEST_F(Spectrum, SplitBarsMeetInTheMiddle) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[0] = 40;
    data.spectrum.R[0] = 20;
    data.spectrum.L[252] = 8;
    data.spectrum.R[246] = 12;
    Tick(31);
    EXPECT_EQ(Column(picture, 0), Bar(0, 10, 20));
    EXPECT_EQ(Column(picture, 84), Bar(84, 5, 25));
    EXPECT_EQ(Column(picture, 42), Bar(42, 2, 28));
    EXPECT_EQ(Column(picture, 43), Bar(43, 3, 27));
    EXPECT_EQ(LitPixels(picture).size(), 20u);
}

TEST_F(Spectrum, WideBarWithOnlyAHeldPeakIsATwoPixelDot) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[9] = 40;  // column 3
    Tick(32);
    EXPECT_EQ(Column(picture, 3), Bar(3, 10, 20));
    EXPECT_EQ(Column(picture, 4), Bar(4, 10, 20));  // the piece from the dot down, copied
    EXPECT_EQ(LitPixels(picture).size(), 20u);
    data.SetSpectrum(0, 0);
    Tick(32);
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{3, 22, kPeakColor}, {4, 22, kPeakColor}}));
}

TEST_F(Spectrum, StackedBarsSqueezeTheRampIntoEachHalf) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[0] = 40;  // hL = 10 -> 5 rows at 10..14; dot 40 div 7 = 5 at row 10
    data.spectrum.R[0] = 24;  // hR = 6 -> 3 rows at 27..29; dot 24 div 7 = 3 at row 27
    Tick(33);
    const std::vector<Lit> expected = {{0, 10, kPeakColor}, {0, 11, Ramp(23)}, {0, 12, Ramp(25)},
                                       {0, 13, Ramp(27)},   {0, 14, Ramp(29)}, {0, 27, kPeakColor},
                                       {0, 28, Ramp(27)},   {0, 29, Ramp(29)}};
    EXPECT_EQ(Column(picture, 0), expected);
    std::vector<Lit> copy = Column(picture, 1);
    for (Lit& l : copy) l.x = 0;
    EXPECT_EQ(copy, expected);
    EXPECT_TRUE(Column(picture, 2).empty());
}

TEST_F(Spectrum, LedColumnFor121ShowsTenSegments) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[23] = 121;  // b = 1: columns 8..13, n = 11
    Tick(34);
    for (int x = 8; x <= 13; ++x) {
        std::vector<Lit> expected;
        for (int s = 9; s >= 0; --s) {
            expected.push_back({x, 28 - 3 * s, LedSegmentColor(s)});
            expected.push_back({x, 29 - 3 * s, LedSegmentColor(s)});
        }
        EXPECT_EQ(Column(picture, x), expected) << x;
    }
    EXPECT_EQ(LitPixels(picture).size(), 6u * 20);
    EXPECT_EQ(LedSegmentColor(5), qRgb(85, 255, 1));
    EXPECT_EQ(LedSegmentColor(12), qRgb(255, 0, 0));
}

TEST_F(Spectrum, FlamesBurnFromBlackTipsToRedBases) {
    data.SetSpectrum(0, 0);
    data.spectrum.L[0] = 45;  // h = 15 at column 42
    data.spectrum.R[6] = 60;  // h = 20 at column 44
    Tick(40);
    const auto left = Column(picture, 42);
    ASSERT_EQ(left.size(), 14u);  // the tip (row 15) is black, row 30 is outside
    EXPECT_EQ(left.front(), (Lit{42, 16, qRgb(17, 0, 0)}));  // round(256 - 256 * 14 / 15)
    EXPECT_EQ(left.back(), (Lit{42, 29, qRgb(239, 0, 0)}));
    EXPECT_EQ(picture.Pixel(44, 29), FlameColor(1, 20, 14, 16));
    EXPECT_EQ(FlameColor(1, 20, 14, 16), qRgb(243, 80, 0));
    EXPECT_EQ(FlameColor(0, 20, 14, 16), qRgb(255, 96, 0));  // 256 counts as 255
    data.SetSpectrum(0, 0);
    data.spectrum.L[0] = 40;  // w = 20, burning left from column 42 on rows 14 and 15
    Tick(41);
    EXPECT_EQ(picture.Pixel(42, 14), qRgb(255, 36, 0));
    EXPECT_EQ(picture.Pixel(42, 15), qRgb(255, 36, 0));
    EXPECT_EQ(picture.Pixel(41, 14), FlameColor(1, 20, 16, 9));
    EXPECT_EQ(picture.Pixel(22, 14), 0xff000000u);  // the tip j = 20 is black
    EXPECT_EQ(LitPixels(picture).size(), 2u * 20);
}

TEST_F(Spectrum, CometTurnsAtFourAndKeepsItsImageWhilePaused) {
    auto& cs = vis.shared().CometState;
    cs[0] = 3;
    cs[6] = 1;
    cs[5] = 40;
    data.SetWave(100, 0);  // peak above the speed: speed 44, step
    Tick(42);
    EXPECT_EQ(cs[0], 4);
    EXPECT_EQ(cs[6], -1);
    EXPECT_EQ(picture.Pixel(74, 10), Red(4));  // head: round(4 * 9.2 + 37)
    EXPECT_EQ(picture.Pixel(65, 10), Red(3));  // previous position 3: round(64.6)
    Scribble();
    Tick(42, 2);
    EXPECT_TRUE(IsScribble());
    Tick(42);
    EXPECT_EQ(cs[0], 3);
    data.SetWave(0, 0);  // silence: the speed runs down by 4 and the head stands
    for (int i = 0; i < 12; ++i) Tick(42);
    EXPECT_EQ(cs[5], 0);
    const int head = cs[0];
    Tick(42);
    EXPECT_EQ(cs[0], head);
}

}  // namespace
}  // namespace quorvex::visual::testing
