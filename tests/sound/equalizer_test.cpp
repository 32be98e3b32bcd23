// The equaliser's rules: presets, the slider change with EqApplying, the
// on/off box, the random pattern, the reload only for MP3 and RMP, and the
// response curve's coordinates.
#include <gtest/gtest.h>

#include <map>

#include "eq_fixture.h"

namespace quorvex::testing {
namespace {

using sound::CurveSegment;
using sound::CurveSegmentOf;

const Bands kRock = {20, 50, 0, -20, 30, 10, -20, 50, 30, 10};

class EqualizerTest : public ::testing::Test, public EqFixture {
  protected:
    void TurnOn(int16_t fileType = 3) {
        player.state().FileType = fileType;
        gra().Check4.setValue(1);
        decoder.Forget();
    }
};

TEST_F(EqualizerTest, RockSetsTheSlidersAndHandsTheGainsOverInOneCall) {
    TurnOn();
    eq->SelectPreset(1);
    EXPECT_EQ(Sliders(), (Bands{-2, -5, 0, 2, -3, -1, 2, -5, -3, -1}));
    EXPECT_EQ(player.shared().EqBands, kRock);
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ(decoder.tables[0], kRock);
    EXPECT_EQ(decoder.count("reload"), 1);
    EXPECT_EQ(eq->SelectedPreset(), 1);
    EXPECT_FALSE(eq->EqApplying());
}

TEST_F(EqualizerTest, ASliderMovedAfterAPresetDeselectsItAndSendsTheTableOnce) {
    TurnOn();
    eq->SelectPreset(1);
    decoder.Forget();
    ASSERT_TRUE(gra().VScroll[3].setValue(-7));
    EXPECT_EQ(eq->SelectedPreset(), -1);
    Bands expected = kRock;
    expected[3] = 70;
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ(decoder.tables[0], expected);
    EXPECT_EQ(decoder.count("reload"), 1);
}

TEST_F(EqualizerTest, PresetsDeselectedOnlyByAUserChangeNotByTheirOwnSliders) {
    TurnOn();
    eq->SelectPreset(4);
    EXPECT_EQ(eq->SelectedPreset(), 4);
    // Selecting another preset moves the sliders under EqApplying.
    eq->SelectPreset(2);
    EXPECT_EQ(eq->SelectedPreset(), 2);
    EXPECT_EQ(Sliders(), (Bands{3, 0, -4, 0, 0, 3, -6, -4, 0, 3}));
    EXPECT_EQ(decoder.tables.size(), 2u);
    // A preset whose sliders are where they are already still sends once.
    decoder.Forget();
    eq->SelectPreset(2);
    EXPECT_EQ(decoder.tables.size(), 1u);
}

TEST_F(EqualizerTest, WithTheEqualizerOffNothingReachesTheDecoderUntilItIsTicked) {
    player.state().FileType = 3;
    eq->SelectPreset(1);
    gra().VScroll[0].setValue(12);
    eq->Random();
    EXPECT_TRUE(decoder.tables.empty());
    EXPECT_EQ(decoder.count("reload"), 0);
    const Bands bands = player.shared().EqBands;
    EXPECT_EQ(bands[0], -10 * gra().VScroll[0].value());
    eq->ClickEnable();
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ(decoder.tables[0], bands);
    EXPECT_EQ(decoder.count("reload"), 1);
    eq->ClickEnable();  // off: a null table
    ASSERT_EQ(decoder.tables.size(), 2u);
    EXPECT_EQ(decoder.tables[1], std::nullopt);
}

TEST_F(EqualizerTest, ReloadOnlyForMp3AndRmp) {
    struct Case {
        int16_t fileType;
        bool reloads;
    } cases[] = {{3, true}, {4, true}, {103, true}, {1, false}, {2, false},
                 {10, false}, {20, false}, {30, false}, {40, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        player.state().FileType = c.fileType;
        decoder.Forget();
        eq->ClickEnable();               // on
        eq->SelectPreset(3);             // preset
        gra().VScroll[5].setValue(gra().VScroll[5].value() == 1 ? 2 : 1);  // slider
        random.Script({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
        eq->Random();                    // random
        eq->ClickEnable();               // off
        EXPECT_EQ(decoder.tables.size(), 5u);
        EXPECT_EQ(decoder.count("reload"), c.reloads ? 5 : 0);
    }
}

TEST_F(EqualizerTest, PresetGainsTruncateTowardZeroAndStayOnTheSlider) {
    const std::pair<int32_t, int> cases[] = {{0, 0},   {9, 0},    {-9, 0},  {10, -1},  {25, -2},
                                             {-25, 2}, {120, -12}, {-120, 12}, {130, -12},
                                             {-999, 12}};
    for (const auto& [gain, value] : cases) EXPECT_EQ(sound::PresetSliderValue(gain), value) << gain;
    // A stored preset beyond the range gives the slider's end.
    player.shared().EqPreset[3][0] = 250;
    eq->SelectPreset(3);
    EXPECT_EQ(gra().VScroll[0].value(), -12);
    EXPECT_EQ(player.shared().EqBands[0], 120);
}

TEST_F(EqualizerTest, RandomPatternCoversMinus12To12Evenly) {
    const std::pair<double, int> cases[] = {{0.0, -12},  {0.0399, -12}, {0.04, -11},  {0.48, 0},
                                            {0.5, 0},    {0.5199, 0},   {0.52, 1},    {0.96, 12},
                                            {0.999999, 12}};
    for (const auto& [r, v] : cases) EXPECT_EQ(sound::RandomSliderValue(r), v) << r;
    // Through the window's button: scripted numbers land on the sliders,
    // the selection goes, one table is sent.
    TurnOn();
    eq->SelectPreset(1);
    decoder.Forget();
    random.Script({0.0, 0.999, 0.5, 0.04, 0.96, 0.3, 0.7, 0.1, 0.9, 0.52});
    eq->Random();
    EXPECT_EQ(Sliders(), (Bands{-12, 12, 0, -11, 12, -5, 5, -10, 10, 1}));
    EXPECT_EQ(eq->SelectedPreset(), -1);
    EXPECT_EQ(decoder.tables.size(), 1u);
    // The seeded generator reaches every value and no other.
    random.Seed(7);
    std::map<int, int> seen;
    for (int i = 0; i < 500; ++i) {
        eq->Random();
        for (int v : Sliders()) ++seen[v];
    }
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.begin()->first, -12);
    EXPECT_EQ(seen.rbegin()->first, 12);
    for (const auto& [v, n] : seen) EXPECT_NEAR(n, 5000 / 25, 70) << v;
}

TEST(EqualizerCurve, SegmentsJoinTheThumbs) {
    struct Case {
        int leftK, valueK, leftNext, valueNext;
        CurveSegment want;
    } cases[] = {
        {900, 0, 1500, 0, {1065, 1245, 1500, 1245}},
        {900, -12, 1500, 12, {1065, 309, 1500, 2181}},
        {4500, 3, 5100, -7, {4665, 1479, 5100, 699}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CurveSegmentOf(c.leftK, c.valueK, c.leftNext, c.valueNext) == c.want);
}

}  // namespace
}  // namespace quorvex::testing
