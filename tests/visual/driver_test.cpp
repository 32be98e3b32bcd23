// The Timer2 dispatch, InitVisualization and the ViewType arithmetic.
#include "vis_test_support.h"
#include "player/view_modes.h"

namespace quorvex::visual::testing {
namespace {

using Driver = VisFixture;

TEST_F(Driver, InvalidModesKeepOrClearAsTheirGroupDoes) {
    data.SetWave(0, 0);
    struct Case {
        int viewType;
        bool keeps;
        int fetches;
    };
    const Case cases[] = {
        {17, true, 1},   // group 1 has no variant 7: fetched, nothing drawn
        {60, true, 0},   // no group 6: nothing at all
        {-15, true, 0},  // group -1
        {7, false, 1},   // group 0 variant 7: cleared
        {-5, false, 1},  // -5 div 10 = 0, variant -5: group 0 clears
        {29, false, 1},  // group 2 variant 9 clears
        {39, false, 1},  // group 3 variant 9 clears
        {45, true, 0},   // group 4 variant 5 leaves the image
        {55, true, 0},   // group 5 variant 5 leaves the image
    };
    for (const Case& c : cases) {
        Scribble();
        const int before = data.waveCalls + data.spectrumCalls;
        const int refreshes = picture.RefreshCount();
        Tick(c.viewType);
        EXPECT_EQ(IsScribble(), c.keeps) << c.viewType;
        if (!c.keeps) {
            EXPECT_TRUE(IsBlack()) << c.viewType;
        }
        EXPECT_EQ(data.waveCalls + data.spectrumCalls - before, c.fetches) << c.viewType;
        EXPECT_EQ(picture.RefreshCount() - refreshes, c.viewType == 60 || c.viewType == -15 ? 0 : 1)
            << c.viewType;
    }
}

TEST(DriverInit, SeedsSlotsFromSixDrawsEachInOrder) {
    platform::Canvas pic(85, 30);
    ScriptedData data;
    VisualImages im = TestImages();
    platform::RandomSource random(1);
    // Slot 0: X = round(37.5) = 38 (ties to even), Y = round(12.5) = 12,
    // DX = round(2.5) = 2 negated (0.6 > 0.5), DY = round(1.5) = 2 kept.
    random.Script({0.5, 0.5, 0.5, 0.6, 0.5, 0.4});
    random.Script({0.0, 0.999, 0.999, 0.51, 0.0, 0.5});  // slot 1
    Visualization vis(pic, data, random, im);
    EXPECT_FALSE(vis.Initialized());
    vis.Tick({60, 1, 0});  // the first tick initialises
    EXPECT_TRUE(vis.Initialized());
    EXPECT_EQ(vis.shared().PiSingle, 3.1415927f);
    EXPECT_EQ(vis.shared().CometState[6], 1);
    const SharedState& s = vis.shared();
    EXPECT_EQ((std::array<int, 4>{s.SpriteX[0], s.SpriteY[0], s.SpriteDX[0], s.SpriteDY[0]}),
              (std::array<int, 4>{38, 12, -2, 2}));
    EXPECT_EQ((std::array<int, 4>{s.SpriteX[1], s.SpriteY[1], s.SpriteDX[1], s.SpriteDY[1]}),
              (std::array<int, 4>{0, 25, -4, 1}));
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    const int x0 = s.SpriteX[0];
    vis.InitVisualization();  // runs once only
    EXPECT_EQ(vis.shared().SpriteX[0], x0);
}

TEST(ViewModes, MouseStepsRotationAndInterval) {
    using namespace quorvex::player;
    struct Step {
        int from, group, variant, rotate;
    };
    const Step steps[] = {
        {0, 10, 1, 1},    {6, 10, 0, 10},   {15, 20, 10, 20}, {24, 30, 20, 30},
        {34, 40, 30, 40}, {42, 50, 40, 50}, {53, 0, 50, 0},   {50, 0, 51, 51},
        {12, 20, 13, 13}, {9, 10, 0, 10},   {60, 0, 61, 0},   {-5, 10, -4, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(NextGroupViewType(s.from), s.group) << s.from;
        EXPECT_EQ(NextVariantViewType(s.from), s.variant) << s.from;
        EXPECT_EQ(RotateViewType(s.from), s.rotate) << s.from;
    }
    // The rotation visits the 30 modes and returns to 0.
    int v = 0, count = 0;
    do {
        v = RotateViewType(v);
        ++count;
    } while (v != 0 && count < 100);
    EXPECT_EQ(count, 30);
    EXPECT_TRUE(ClearsPictureOnEntry(15));
    EXPECT_EQ(Timer2IntervalMs(0), 80);
    EXPECT_EQ(Timer2IntervalMs(1), 60);
    EXPECT_EQ(Timer2IntervalMs(2), 50);
    EXPECT_EQ(Timer2IntervalMs(3), 40);
    EXPECT_EQ(Timer2IntervalMs(7), 80);
}

}  // namespace
}  // namespace quorvex::visual::testing

namespace quorvex::visual::testing {
namespace {

TEST_F(Driver, ExtremeDataInEveryModeIsDrawnAndClipped) {
    const int32_t values[] = {INT32_MIN, INT32_MAX, -1000000, 1000000};
    int ticks = 0;
    for (int32_t v : values) {
        data.SetWave(v, v == INT32_MIN ? INT32_MAX : -v);
        data.SetSpectrum(v, v / 2);
        data.wave.L[100] = 0;
        for (int state = 0; state <= 2; ++state) {
            for (int mode = -20; mode <= 70; ++mode) {
                Tick(mode, state, 3);
                ++ticks;
            }
        }
    }
    EXPECT_EQ(ticks, 4 * 3 * 91);
    EXPECT_EQ(picture.Width(), 85);
    // Limited input still draws by the formulas: a huge left sample puts
    // the variant 0 trace outside, leaving only the right one (mirrored).
    data.SetWave(INT32_MAX, 0);
    Tick(0);
    for (const Lit& l : LitPixels(picture)) EXPECT_EQ(l.x, 60) << l;
}

}  // namespace
}  // namespace quorvex::visual::testing
