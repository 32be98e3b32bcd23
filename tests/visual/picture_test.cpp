// Group 5: galaxy, dancers and the slot machine. The test galaxy's pixel
// (x, y) is RGB(x, y, 7); digit d's marker is green d + 1 at its cell's top
// left; dancer frame n of sheet row r has the marker green 10n + r + 1.
#include "vis_test_support.h"

namespace quorvex::visual::testing {
namespace {

using Pictures = VisFixture;

QRgb Digit(int d) { return qRgb(0, d + 1, 0); }

TEST_F(Pictures, GalaxyRippleSilentIsUnmovedAndSoundBendsRows) {
    data.SetWave(0, 0);
    Tick(50, 2);  // draws while paused too
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 85; ++x) ASSERT_EQ(picture.Pixel(x, y), Opaque(x + 8, y, 7));
    }
    data.wave.L[0] = 96;    // row 0: v = 8
    data.wave.R[40] = -60;  // louder than L(40): L(40) = 60, row 5: v = 5
    Tick(50);
    EXPECT_EQ(picture.Pixel(0, 0), Opaque(16, 0, 7));
    EXPECT_EQ(picture.Pixel(84, 0), 0xff000000u);         // source column 100 is outside
    EXPECT_EQ(picture.Pixel(0, 1), Opaque(7 + 8, 1, 7));  // (4 * 96 + 60) div 60 = 7
    EXPECT_EQ(picture.Pixel(0, 4), Opaque(5 + 8, 4, 7));  // (96 + 4 * 60) div 60 = 5
    EXPECT_EQ(picture.Pixel(0, 5), Opaque(5 + 8, 5, 7));
    EXPECT_EQ(picture.Pixel(0, 6), Opaque(4 + 8, 6, 7));  // 4 * 60 div 60
    EXPECT_EQ(picture.Pixel(0, 10), Opaque(8, 10, 7));
}

TEST_F(Pictures, GalaxyZoomPulsesWithTheLevel) {
    data.SetWave(0, 50);  // PL = 0: no horizontal zoom; PR = 50: vertical pulse m = 4
    std::vector<int> sy;
    for (int i = 0; i < 9; ++i) {
        Tick(51);
        const int m = vis.shared().SpriteY[1], c = vis.shared().SpriteY[0];
        sy.push_back(c < m ? c : 2 * m - c);
        EXPECT_EQ(vis.shared().SpriteX[1], 0);
    }
    EXPECT_EQ(sy, (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0}));
    Tick(51);  // sy = 1: source (8, 2) 85 x 26 stretched over 85 x 30
    EXPECT_EQ(picture.Pixel(0, 0), Opaque(8, 2, 7));
    EXPECT_EQ(picture.Pixel(84, 29), Opaque(92, 27, 7));
    EXPECT_EQ(picture.Pixel(5, 15), Opaque(13, 15, 7));  // 2 + floor(31 * 26 / 60)
    data.SetWave(108, 0);  // a pulse longer than 10 is dropped on the next tick
    Tick(51);
    Tick(51);
    EXPECT_EQ(vis.shared().SpriteX[1], 11);
    Tick(51);
    EXPECT_EQ(vis.shared().SpriteX[0], 0);
}

TEST_F(Pictures, DancersChangePoseEverySecondTickAt80ms) {
    data.SetWave(50, 0);
    std::vector<int> left;
    int refreshes = picture.RefreshCount();
    for (int i = 0; i < 8; ++i) {
        Scribble();
        Tick(52, 1, 0);
        if (i % 2 == 0) {
            EXPECT_TRUE(IsScribble()) << i;  // in-between ticks leave the picture
            EXPECT_EQ(picture.RefreshCount(), refreshes);
        } else {
            left.push_back(vis.pictures().DanceFrameL);
            EXPECT_EQ(LitPixels(picture),
                      (std::vector<Lit>{{17, 5, qRgb(0, 10 * left.back() + 2, 0)},
                                        {47, 5, qRgb(0, 1, 0)}}));
            refreshes = picture.RefreshCount();
        }
    }
    EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 2}));  // 50 div 41 * 2 = 2 after an odd pose
    // At 40 ms the step is 8: a new pose every third tick.
    vis.pictures().DanceTick = 0;
    int drawn = 0;
    for (int i = 0; i < 9; ++i) {
        const int before = picture.RefreshCount();
        Tick(52, 1, 3);
        drawn += picture.RefreshCount() - before;
    }
    EXPECT_EQ(drawn, 3);
    Scribble();
    Tick(52, 2, 0);  // paused: nothing
    Tick(52, 2, 0);
    EXPECT_TRUE(IsScribble());
}

class Slot : public VisFixture {
  protected:
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) Tick(53);
    }
    std::array<int32_t, 7>& ss() { return vis.pictures().SlotState; }
};

TEST_F(Slot, ReachOnFourFourRunsSixtySixTicksAndStopsReelThreeOnePlace) {
    data.SetWave(30, 0);
    random.Script({0.0, 0.3, 0.2, 0.0});  // normal round; reels 3, 2, 0
    Run(1);
    EXPECT_EQ(LitPixels(picture),
              (std::vector<Lit>{{7, 5, Digit(4)}, {32, 5, Digit(3)}, {57, 5, Digit(1)}}));
    Run(21);
    EXPECT_EQ((std::array<int, 4>{ss()[0], ss()[1], ss()[2], ss()[3]}),
              (std::array<int, 4>{22, 4, 4, 2}));
    Run(1);  // t = 23: reach; the clock holds at 22
    EXPECT_EQ(ss()[0], 22);
    EXPECT_EQ(ss()[6], 1);
    EXPECT_EQ(LitPixels(picture),
              (std::vector<Lit>{{57, 0, Digit(2)}, {7, 5, Digit(4)}, {32, 5, Digit(4)}}));
    Run(6);  // reach tick 7: one digit further, 5 pixels up
    EXPECT_EQ(picture.Pixel(57, 0), Digit(3));
    Run(58);  // reach tick 65
    EXPECT_EQ(ss()[0], 22);
    Run(1);  // reach tick 66: stops, showing 2 + 11 = 3
    EXPECT_EQ(ss()[0], 33);
    EXPECT_EQ(ss()[3], 3);
    EXPECT_EQ(picture.Pixel(57, 5), Digit(3));
    Run(1);
    EXPECT_EQ(LitPixels(picture),
              (std::vector<Lit>{{7, 5, Digit(4)}, {32, 5, Digit(4)}, {57, 5, Digit(3)}}));
    Run(7);  // t = 41: lost; sound, so a new round starts
    EXPECT_EQ(ss()[0], 0);
    EXPECT_EQ(ss()[6], 0);
    EXPECT_TRUE(IsBlack());
    EXPECT_EQ(ss()[4], 0);
}

TEST_F(Slot, WinOnSevenScrollsLuckyAndSwitchesToLuckModeTwo) {
    data.SetWave(30, 0);
    random.Script({0.0, 0.6, 0.5, 0.4});  // reels 6, 5, 4 all stop on 7 (after a reach)
    Run(22 + 66 + 7);
    EXPECT_EQ((std::array<int, 4>{ss()[0], ss()[1], ss()[2], ss()[3]}),
              (std::array<int, 4>{40, 7, 7, 7}));
    Run(10);  // t = 50: the word at x = 85 + i - 50
    platform::Canvas expected(85, 30);
    Visualization::PreparePicture(expected);
    for (int i = 0; i <= 2; ++i) expected.TextOutA(35 + i, 4, QStringLiteral("= LUCKY ="));
    EXPECT_EQ(Picture(picture), Picture(expected));
    EXPECT_FALSE(IsBlack());
    platform::Canvas fever(85, 30);
    Visualization::PreparePicture(fever);
    for (int i = 0; i <= 2; ++i) fever.TextOutA(35 + i, 4, QStringLiteral("= FEVER ="));
    EXPECT_NE(Picture(picture), Picture(fever));
    Run(29);  // t = 79: last scroll tick
    EXPECT_EQ(ss()[4], 0);
    Run(1);  // t = 80: end of round, luck mode 2
    EXPECT_EQ(ss()[4], 2);
    EXPECT_EQ(ss()[0], 0);
}

TEST_F(Slot, BonusRoundsDrawTheirDigitsAsDescribed) {
    struct Case {
        int luck;
        std::vector<double> draws;  // rand 8, rand 20, rand 10
        std::array<int, 3> reels;   // after the first tick (one advance each)
    };
    const Case cases[] = {
        {2, {0.875, 0.0, 0.35}, {3, 2, 1}},      // d = (3 div 2) * 2 = 2
        {2, {0.875, 0.1, 0.35}, {4, 3, 2}},      // rand 20 gave 2: d = 3
        {1, {0.875, 0.0, 0.35}, {4, 3, 2}},      // luck 1: d = 3 (rand 20 drawn anyway)
        {0, {0.875, 0.1, 0.2, 0.3}, {2, 3, 4}},  // normal: three plain draws
    };
    for (const Case& c : cases) {
        ss().fill(0);
        ss()[4] = c.luck;
        data.SetWave(10, 10);
        random.Script(c.draws);
        Run(1);
        EXPECT_EQ((std::array<int, 3>{ss()[1], ss()[2], ss()[3]}), c.reels) << c.luck;
        EXPECT_EQ(random.ScriptedLeft(), 0u) << c.luck;
    }
}

TEST_F(Slot, SilenceAfterALosingRoundKeepsTheDisplayBlank) {
    data.SetWave(30, 0);
    random.Script({0.0, 0.1, 0.5, 0.9});  // 1, 5, 9: no reach, no win
    Run(40);
    EXPECT_EQ(ss()[0], 40);
    data.SetWave(0, 0);
    for (int i = 0; i < 5; ++i) {
        Scribble();
        Run(1);
        EXPECT_TRUE(IsBlack());
        EXPECT_EQ(ss()[0], 40);  // waits at the end of the round
    }
    data.SetWave(0, 1);
    Run(1);
    EXPECT_EQ(ss()[0], 0);
    Scribble();
    Tick(53, 2);  // paused: untouched
    EXPECT_TRUE(IsScribble());
}

}  // namespace
}  // namespace quorvex::visual::testing
