// ShowStatus, ShowTime, ClearDisplay, the version texts and the two timers'
// ticks, on the panel object with a scripted environment.
#include "mainwindow/display_panel.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvex::mainwindow {
namespace {

class FakeEnv : public PanelEnvironment {
  public:
    int16_t PlayState() const override { return playState; }
    int16_t PitchMode() const override { return pitchMode; }
    int16_t TimeMode() const override { return timeMode; }
    int32_t TrackLenSec() const override { return trackLen; }
    bool TimerActive(int n) const override { return timers.count(n) && timers.at(n); }
    void SetTimerActive(int n, bool on) override { timers[n] = on; }
    void ClearVisualization() override { ++visCleared; }
    void ClearLyricsWindow() override { ++lyricsCleared; }

    int16_t playState = 0, pitchMode = 0, timeMode = 0;
    int32_t trackLen = 0;
    std::map<int, bool> timers;
    int visCleared = 0, lyricsCleared = 0;
};

TEST(ShowTime, ElapsedAndRemainingTexts) {
    struct Case {
        int16_t timeMode;
        int32_t length, position;
        const char* text;
    } cases[] = {
        {0, 0, 75, "01:15"},     {0, 0, 6000, "100:00"},  {0, 0, 0, "00:00"},
        {0, 0, 59, "00:59"},     {1, 200, 75, "-02:05"},  {1, 185, 0, "-03:05"},
        {1, 100, 100, "-00:00"}, {1, 100, 130, "-00:00"},
    };
    for (const Case& c : cases) {
        FakeEnv env;
        env.timeMode = c.timeMode;
        env.trackLen = c.length;
        DisplayPanel panel(env);
        panel.ShowTime(c.position);
        EXPECT_EQ(panel.Label(2), c.text) << c.position;
    }
}

TEST(ShowTime, SeekBarFillAndEncodingLeavesTheTime) {
    FakeEnv env;
    env.trackLen = 200;
    DisplayPanel panel(env);
    panel.SetSeekBarWidth(100);
    int redraws = 0;
    QObject::connect(&panel, &DisplayPanel::seekBarChanged, [&] { ++redraws; });
    panel.ShowTime(50);
    EXPECT_EQ(panel.SeekFill(), 25);
    panel.ShowTime(1);  // 0.5 rounds to even: 0
    EXPECT_EQ(panel.SeekFill(), 0);
    panel.ShowTime(3);  // 1.5 -> 2
    EXPECT_EQ(panel.SeekFill(), 2);
    panel.ShowTime(400);  // beyond the length: clipped by the picture later
    EXPECT_EQ(panel.SeekFill(), 200);
    env.trackLen = 0;
    panel.ShowTime(50);
    EXPECT_EQ(panel.SeekFill(), 0);

    env.trackLen = 200;
    env.playState = 7;
    panel.SetLabel(2, "12%");
    panel.ShowTime(100);
    EXPECT_EQ(panel.Label(2), "12%");
    EXPECT_EQ(panel.SeekFill(), 50);
    EXPECT_EQ(redraws, 6);
}

TEST(ShowStatus, WordsForEveryState) {
    FakeEnv env;
    DisplayPanel panel(env);
    struct Case {
        int16_t state, pitch;
        const char* text;
    } cases[] = {{1, 0, "PLAY"},   {1, 1, " PLAY↑"}, {1, 2, " PLAY↓"}, {1, 3, " PLAY⇒"},
                 {2, 0, "PAUSE"},  {3, 0, "ERROR"},  {4, 0, "LOAD"},   {5, 0, "WAIT"},
                 {6, 0, "Decode"}, {7, 0, "Encode"}, {9, 0, "STOP"},   {-1, 0, "STOP"}};
    for (const Case& c : cases) {
        env.pitchMode = c.pitch;
        panel.ShowStatus(c.state);
        EXPECT_EQ(panel.Label(6), QString::fromUtf8(c.text)) << c.state;
    }
    env.playState = 2;
    panel.ShowStatus(0);
    EXPECT_EQ(panel.Label(6), "PAUSE");
    env.playState = 0;
    panel.ShowStatus(0);
    EXPECT_EQ(panel.Label(6), "STOP");
}

TEST(DisplayPanel, IdleTextsAndClearDisplay) {
    FakeEnv env;
    DisplayPanel panel(env);
    const char* idle[] = {"", "", "00:00", "00:00", "---", "---", "STOP", "-----", "SINGLE"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(panel.Label(i), idle[i]) << i;

    for (int i = 0; i < 9; ++i) panel.SetLabel(i, "x");
    panel.SetItalic(0, true);
    for (int n = 1; n <= 7; ++n) env.timers[n] = true;
    panel.ClearDisplay();
    const char* cleared[] = {"", "", "00:00", "00:00", "---", "---", "x", "-----", "x"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(panel.Label(i), cleared[i]) << i;
    EXPECT_FALSE(panel.Italic(0));
    for (int n : {1, 2, 3, 5, 6}) EXPECT_FALSE(env.TimerActive(n)) << n;
    EXPECT_TRUE(env.TimerActive(4));
    EXPECT_TRUE(env.TimerActive(7));
    EXPECT_EQ(env.visCleared, 1);
    EXPECT_EQ(env.lyricsCleared, 1);
}

TEST(DisplayPanel, VersionTexts) {
    EXPECT_EQ(VersionText(0, 1), "Quorvex  Ver 0.01");
    EXPECT_EQ(VersionText(0, 1, true), "Quorvex  Ver0.01");
    EXPECT_EQ(VersionText(2, 15), "Quorvex  Ver 2.15");
}

TEST(TitleAnimation, StatusBlinksAndTitlesAlternate) {
    FakeEnv env;
    env.playState = 1;
    DisplayPanel panel(env);
    panel.ShowStatus(0);
    // Steps 1..6 (6 wraps to 0): status shown, blank, shown, shown, blank, shown.
    const char* status[] = {"PLAY", "", "PLAY", "PLAY", "", "PLAY"};
    const int steps[] = {1, 2, 3, 4, 5, 0};
    for (int t = 0; t < 6; ++t) {
        panel.Timer3Tick();
        EXPECT_EQ(panel.AnimeStep(), steps[t]);
        EXPECT_EQ(panel.Label(6), status[t]) << t;
        EXPECT_EQ(panel.Italic(0), steps[t] % 2 == 0) << t;
        EXPECT_EQ(panel.Italic(1), steps[t] % 2 != 0) << t;
    }
}

TEST(TitleAnimation, PausedBlinksButKeepsTitlesAndStoppedDoesNothing) {
    FakeEnv env;
    env.playState = 1;
    DisplayPanel panel(env);
    panel.Timer3Tick();  // step 1: title 1 italic
    env.playState = 2;
    for (int t = 0; t < 4; ++t) {
        panel.Timer3Tick();
        EXPECT_FALSE(panel.Italic(0));
        EXPECT_TRUE(panel.Italic(1));
    }
    EXPECT_EQ(panel.AnimeStep(), 5);
    EXPECT_EQ(panel.Label(6), "");
    env.playState = 0;
    panel.Timer3Tick();
    EXPECT_EQ(panel.AnimeStep(), 5);
}

TEST(Timer4, StopsTheVisualizationOnlyWhenStillStopped) {
    FakeEnv env;
    DisplayPanel panel(env);
    env.timers = {{2, true}, {4, true}};
    panel.Timer4Tick();
    EXPECT_FALSE(env.TimerActive(4));
    EXPECT_FALSE(env.TimerActive(2));

    env.timers = {{2, true}, {4, true}};
    env.playState = 1;  // playback restarted within the two seconds
    panel.Timer4Tick();
    EXPECT_FALSE(env.TimerActive(4));
    EXPECT_TRUE(env.TimerActive(2));
}

}  // namespace
}  // namespace quorvex::mainwindow
