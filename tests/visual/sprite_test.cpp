// Group 2: sprite effects. The test glow strip marks frame f's top-left
// pixel with blue (f + 1) * 10, so a painted frame shows as one pixel.
#include <cmath>

#include "vis_test_support.h"

namespace quorvex::visual::testing {
namespace {

using Sprites = VisFixture;

QRgb Blue(int frameIndex) { return qRgb(0, 0, (frameIndex + 1) * 10); }

TEST_F(Sprites, SparklesForPeak100UseFiveSlotsAndRunOutInSilence) {
    for (int k = 0; k < 5; ++k) random.Script({0.2 * k, 0.5, k == 4 ? 0.999 : 0.0});
    data.SetWave(100, -100);  // T = round(5.4) = 5
    Tick(20);
    EXPECT_EQ(vis.shared().SpriteActive, 5);
    EXPECT_EQ(vis.shared().SpriteFrame, (std::array<int32_t, 6>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{0, 10, Blue(0)},
                                                    {15, 10, Blue(0)},
                                                    {30, 10, Blue(0)},
                                                    {45, 10, Blue(0)},
                                                    {60, 10, Blue(0)}}));
    data.SetWave(0, 0);  // silence: T = 0, nothing new starts
    Tick(20);
    EXPECT_EQ(LitPixels(picture).size(), 5u);
    EXPECT_EQ(picture.Pixel(0, 10), Blue(1));
    Tick(20);  // slots 0-3 (limit 2) end; slot 4 (limit 5) goes on
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{60, 10, Blue(2)}}));
    EXPECT_EQ(vis.shared().SpriteActive, 1);
    Tick(20);
    Tick(20);
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{60, 10, Blue(4)}}));
    Tick(20);
    EXPECT_TRUE(IsBlack());
    EXPECT_EQ(vis.shared().SpriteActive, 0);
}

TEST_F(Sprites, TurningRingTurnsOnlyWithSoundAndGrowsWithThePeak) {
    data.SetWave(0, 0);
    Tick(21);
    EXPECT_TRUE(IsBlack());
    EXPECT_EQ(vis.shared().SpinAngleL, 0.0f);
    data.SetWave(56, 0);  // frame edge (56 div 28) * 10 = 20
    Tick(21);
    const double pi = 3.1415927f;
    EXPECT_FLOAT_EQ(vis.shared().SpinAngleL, static_cast<float>(pi / 30));
    // Dots at 6 + 60k degrees on the 25 x 12 ellipse; the one at 246 degrees
    // has its marker pixel at y = -1, outside the picture.
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{52, 0, Blue(2)},
                                                    {12, 9, Blue(2)},
                                                    {62, 11, Blue(2)},
                                                    {22, 20, Blue(2)},
                                                    {47, 21, Blue(2)}}));
    data.SetWave(140, 0);  // frame edge 50: outside the strip, nothing painted
    Tick(21);
    EXPECT_TRUE(IsBlack());
    EXPECT_FLOAT_EQ(vis.shared().SpinAngleL, static_cast<float>(2 * pi / 30));
}

TEST_F(Sprites, BallBouncesOffTheWallThatMovesInWithItsSize) {
    SharedState& s = vis.shared();
    s.SpriteX[0] = 76;
    s.SpriteDX[0] = 4;
    s.SpriteY[0] = 5;
    s.SpriteDY[0] = 1;
    data.SetWave(0, 0);
    data.wave.L[0] = 30;  // level 30 at index 0: size 2
    Tick(22);
    EXPECT_EQ(s.SpriteX[0], 72);  // 80 > 79 - 2: bounced
    EXPECT_EQ(s.SpriteDX[0], -4);
    EXPECT_EQ(s.SpriteY[0], 6);
    EXPECT_EQ(s.SpriteFrame, (std::array<int32_t, 6>{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{72, 6, Blue(2)}}));
    data.wave.L[0] = 0;
    data.wave.R[0] = 25;  // size floor(1 + 0.99) = 1
    Tick(22);
    EXPECT_EQ(s.SpriteFrame[0], 1);
    EXPECT_EQ(s.SpriteX[0], 68);
}

TEST_F(Sprites, BubbleRisesAtItsSpeedAndFrees) {
    random.Script({0.4, 0.999});  // X = 30, speed round(5.996) = 6, frame 5
    data.SetWave(20, 0);          // T = round(1.4) = 1
    Tick(23);
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{30, 29, Blue(4)}}));
    data.SetWave(0, 0);
    std::vector<int> ys;
    for (int i = 0; i < 6; ++i) {
        Tick(23);
        ys.push_back(vis.shared().SpriteY[0]);
    }
    EXPECT_EQ(ys, (std::vector<int>{23, 17, 11, 5, -1, -7}));
    EXPECT_EQ(vis.shared().SpriteFrame[0], 0);  // below -6: free
    EXPECT_TRUE(IsBlack());
}

TEST_F(Sprites, FireworksClimbBurstWaitAndResetWhenStopped) {
    SpriteState& f = vis.sprites();
    data.SetWave(60, 0);
    random.Script({0.5, 0.0});  // FireX = round(38) = 38, wobble 0
    Tick(24);
    EXPECT_EQ(LitPixels(picture), (std::vector<Lit>{{38, 28, Blue(0)}}));  // round(28.5) = 28
    random.Script(std::vector<double>(9, 0.0));
    std::vector<int> heights;
    for (int s = 2; s <= 10; ++s) {
        Tick(24);
        heights.push_back(LitPixels(picture).at(0).y);
    }
    EXPECT_EQ(heights, (std::vector<int>{27, 26, 24, 22, 21, 20, 18, 16, 15}));
    random.Script(std::vector<double>(30, 0.0));  // all angles 0: straight down
    Tick(24);                                     // burst set-up: nothing painted
    EXPECT_TRUE(IsBlack());
    EXPECT_EQ(f.FireStage, 11);
    EXPECT_EQ(f.FireDX[0], 0);
    EXPECT_EQ(f.FireDY[0], 4);    // ((0 + 5) div 5 * 60) div 15
    EXPECT_EQ(f.FireDY[29], 24);  // (34 div 5 * 60) div 15
    for (int s = 11; s <= 24; ++s) Tick(24);
    EXPECT_EQ(f.FireStage, 25);
    Tick(24);  // stage 25, loud: frame 40; k = 15: particle j=29 at y = 10 + 24*15 div 20 = 28
    EXPECT_EQ(picture.Pixel(38, 28), Blue(4));
    data.SetWave(40, 0);  // quieter: stage 26 uses frame 30 either way
    Tick(24);
    EXPECT_EQ(picture.Pixel(38, 13), Blue(3));  // j = 0: 10 + 4 * 16 div 20
    for (int s = 27; s <= 29; ++s) Tick(24);
    EXPECT_EQ(f.FireStage, 30);
    data.SetWave(0, 0);
    Tick(24);
    Tick(24);
    EXPECT_EQ(f.FireStage, 30);  // silence: waits
    EXPECT_TRUE(IsBlack());
    data.SetWave(1, 0);
    Tick(24);
    EXPECT_EQ(f.FireStage, 0);  // sound: next tick a new rocket
    Tick(24);
    Tick(24);
    EXPECT_EQ(f.FireStage, 2);
    Tick(24, 0);  // stopped: back to 0, black
    EXPECT_EQ(f.FireStage, 0);
    EXPECT_TRUE(IsBlack());
}

TEST_F(Sprites, PausedLeavesTheFrame) {
    data.SetWave(80, 80);
    for (int v = 0; v <= 4; ++v) {
        Scribble();
        Tick(20 + v, 2);
        EXPECT_TRUE(IsScribble());
    }
    EXPECT_EQ(data.waveCalls, 0);
}

}  // namespace
}  // namespace quorvex::visual::testing
