// The playback monitor's end rules, next and previous track, the random
// order and the visualization-mode rotation, over a scripted engine.
#include <gtest/gtest.h>

#include "fake_player.h"
#include "playlist/playlists.h"
#include "playlist/track_advance.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

class TrackAdvanceTest : public ::testing::Test {
protected:
    void SetUp() override { lists.setPort(player.port()); }
    void fill(int list, int n) {
        for (int i = 1; i <= n; ++i) lists.AddRow(QString("/m/%1.mp3").arg(i), list);
    }
    // Plays the current track to its end through the monitor.
    void endTrack() {
        player.decoderState = 0;
        PlaybackMonitorTick(lists);
        player.decoderState = 1;
    }

    testing::FakePlayer player;
    Playlists lists;
};

TEST_F(TrackAdvanceTest, ProgramWrapsWithoutEnd) {
    fill(0, 3);
    player.PlayMode = 2;
    lists.PlayRow(1);  // row 2
    for (int i = 0; i < 5; ++i) endTrack();
    EXPECT_EQ(player.played, QStringList({"/m/2.mp3", "/m/3.mp3", "/m/1.mp3", "/m/2.mp3",
                                          "/m/3.mp3", "/m/1.mp3"}));
}

TEST_F(TrackAdvanceTest, EndRulesByModeAndSource) {
    struct Case {
        const char* name;
        int16_t mode;
        bool fromList;
        int16_t state;
        int rows;
        QString last;  // what the log ends with
    };
    const Case cases[] = {
        {"SINGLE from a list stops", 0, true, 1, 3, "stop"},
        {"REPEAT from a list plays again", 1, true, 1, 3, "play"},
        {"REPEAT of a direct file stops", 1, false, 1, 3, "stop"},
        {"PROGRAM of a direct file stops", 2, false, 1, 3, "stop"},
        {"PROGRAM from a list advances", 2, true, 1, 3, "play"},
        {"PROGRAM over an empty list stops", 2, true, 1, 0, "stop"},
        {"paused track is not advanced", 2, true, 2, 3, "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakePlayer p;
        Playlists l;
        l.setPort(p.port());
        for (int i = 0; i < c.rows; ++i) l.AddRow(QString("/r%1.mp3").arg(i), 0);
        p.CurrentFile = "/r0.mp3";
        p.PlayMode = c.mode;
        p.TrackFromList = c.fromList ? 1 : 0;
        p.PlayState = c.state;
        p.decoderState = 0;
        PlaybackMonitorTick(l);
        ASSERT_FALSE(p.log.isEmpty());
        EXPECT_EQ(p.log.last(), c.last);
    }
}

TEST_F(TrackAdvanceTest, RepeatPlaysTheSameTrack) {
    fill(0, 3);
    player.PlayMode = 1;
    lists.PlayRow(2);
    endTrack();
    endTrack();
    EXPECT_EQ(player.played, QStringList({"/m/3.mp3", "/m/3.mp3", "/m/3.mp3"}));
    EXPECT_EQ(player.loaded.size(), 1);  // repeat replays without loading
}

TEST_F(TrackAdvanceTest, EmptySourceClearsTrackFromList) {
    player.TrackFromList = 1;
    NextTrack(lists);
    EXPECT_EQ(player.TrackFromList, 0);
    player.TrackFromList = 1;
    PreviousTrack(lists);
    EXPECT_EQ(player.TrackFromList, 0);
    EXPECT_TRUE(player.log.isEmpty());
}

TEST_F(TrackAdvanceTest, BuildRandomOrderExchangeRule) {
    fill(1, 4);
    // k=0 draws 3, k=1 draws 3, k=2 draws 0, k=3 draws 1.
    player.randoms = {0.8, 0.99, 0.1, 0.3};
    lists.BuildRandomOrder(1);
    // [0 1 2 3] -> swap 0,3 [3 1 2 0] -> swap 1,3 [3 0 2 1] -> swap 2,0 [2 0 3 1]
    // -> swap 3,1 [2 1 3 0]
    EXPECT_EQ(player.RandomOrder[1], std::vector<int32_t>({2, 1, 3, 0}));
    EXPECT_EQ(player.RandomCursor[1], 0);
    EXPECT_EQ(player.RandomCursor[5], 3);
    // An empty source keeps its order.
    lists.BuildRandomOrder(2);
    EXPECT_TRUE(player.RandomOrder[2].empty());
}

TEST_F(TrackAdvanceTest, RandomReshufflesAfterTheLastPositionAndWalksBackWithout) {
    fill(0, 4);
    player.PlayMode = 3;
    // Every draw 0: swaps (0,0) (1,0) (2,0) (3,0) give [3 0 1 2].
    player.randoms = {0.0, 0.0, 0.0, 0.0};
    lists.BuildRandomOrder(0);
    ASSERT_EQ(player.RandomOrder[0], std::vector<int32_t>({3, 0, 1, 2}));
    NextTrack(lists);  // cursor 1
    NextTrack(lists);  // cursor 2
    NextTrack(lists);  // cursor 3
    EXPECT_EQ(player.played, QStringList({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"}));
    player.randoms = {0.99, 0.99, 0.99, 0.99};
    NextTrack(lists);  // past the last position: new shuffle, cursor 0
    // swaps (0,3) (1,3) (2,3) (3,3): [3 1 2 0] [3 0 2 1] [3 0 1 2] [3 0 1 2]
    EXPECT_EQ(player.RandomOrder[0], std::vector<int32_t>({3, 0, 1, 2}));
    EXPECT_EQ(player.RandomCursor[0], 0);
    EXPECT_EQ(player.played.last(), "/m/4.mp3");
    EXPECT_EQ(player.ListPos[0], 3);
    PreviousTrack(lists);  // from position 0 to the last position, no reshuffle
    EXPECT_EQ(player.RandomCursor[0], 3);
    EXPECT_EQ(player.RandomOrder[0], std::vector<int32_t>({3, 0, 1, 2}));
    EXPECT_EQ(player.played.last(), "/m/3.mp3");
}

TEST_F(TrackAdvanceTest, RandomOnOneRowReplaysWithANewShuffle) {
    fill(0, 1);
    player.PlayMode = 3;
    lists.PlayRow(0);
    endTrack();
    endTrack();
    EXPECT_EQ(player.played, QStringList({"/m/1.mp3", "/m/1.mp3", "/m/1.mp3"}));
}

TEST_F(TrackAdvanceTest, PreviousAndNextInListOrderWrap) {
    fill(2, 3);
    player.CurrentListNo = 2;
    PreviousTrack(lists);  // no current row: the last
    EXPECT_EQ(player.played.last(), "/m/3.mp3");
    PreviousTrack(lists);
    EXPECT_EQ(player.played.last(), "/m/2.mp3");
    NextTrack(lists);  // row 3
    NextTrack(lists);  // past the last: row 1
    EXPECT_EQ(player.played.last(), "/m/1.mp3");
    EXPECT_EQ(player.ListPos[2], 0);
    EXPECT_EQ(player.TrackFromList, 1);
}

TEST_F(TrackAdvanceTest, CdTrackListIsTheSourceWhileChosen) {
    fill(0, 2);
    player.cdTracks = {"Track01.cda", "Track02.cda"};
    player.PlayFromCdList = true;
    player.ListPos[3] = 0;
    NextTrack(lists);
    EXPECT_EQ(player.played.last(), "/dev/sr0/Track02.cda");
    EXPECT_EQ(player.ListPos[3], 1);
    EXPECT_EQ(player.ListPos[0], -1);
}

TEST_F(TrackAdvanceTest, IntroPlayEndsBetweenTenAndTwelveSeconds) {
    fill(0, 2);
    player.PlayMode = 2;
    player.introOn = true;
    player.introTime = 10;
    for (int pos : {9, 10, 11, 12, 13}) {
        SCOPED_TRACE(pos);
        lists.PlayRow(0);
        const int before = player.played.size();
        player.decoderPos = pos;
        PlaybackMonitorTick(lists);
        EXPECT_EQ(player.played.size() - before, (pos >= 10 && pos <= 12) ? 1 : 0);
    }
}

TEST_F(TrackAdvanceTest, MediaControlEngines) {
    fill(0, 2);
    player.PlayMode = 2;
    struct Case {
        const char* name;
        int16_t type;
        QString mode;
        qint64 posMs;
        int32_t len, start;
        bool advances;
    };
    const Case cases[] = {
        {"MIDI stopped", 10, "stopped", 0, 100, 0, true},
        {"WMA stopped", 30, "Stopped", 0, 100, 0, true},
        {"MCI WAVE stopped", 40, "stopped", 0, 100, 0, true},
        {"MIDI playing", 10, "playing", 5000, 100, 0, false},
        {"CD track before its end", 20, "playing", 119999, 60, 60, false},
        {"CD track at its length", 20, "playing", 120000, 60, 60, true},
        {"CD stopped is not an end by itself", 20, "stopped", 61000, 60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists.PlayRow(0);
        player.FileType = c.type;
        player.mciMode = c.mode;
        player.mciPosMs = c.posMs;
        player.TrackLenSec = c.len;
        player.CdTrackStart = c.start;
        player.log.clear();
        PlaybackMonitorTick(lists);
        EXPECT_EQ(player.log.contains("play"), c.advances);
        EXPECT_EQ(player.log.contains("mci:stop MediaFile"), c.type == 20 && c.advances);
    }
    player.mciError = 263;
    player.log.clear();
    PlaybackMonitorTick(lists);
    EXPECT_EQ(player.log.last(), "error");
}

TEST_F(TrackAdvanceTest, ConversionHandBack) {
    player.PlayState = 6;
    player.decoderState = 0;
    PlaybackMonitorTick(lists);
    EXPECT_EQ(player.log, QStringList({"stop", "done", "refresh", "load"}));
    EXPECT_EQ(player.loaded, QStringList({"/conv/source.wav"}));
}

TEST_F(TrackAdvanceTest, RotationSequence) {
    std::vector<int> seen;
    int16_t mode = 0;
    for (int i = 0; i < 31; ++i) {
        seen.push_back(mode);
        mode = NextViewType(mode);
    }
    const std::vector<int> want = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15, 20, 21, 22,
                                   23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 50, 51, 52, 53, 0};
    EXPECT_EQ(seen, want);
}

TEST_F(TrackAdvanceTest, RotationEveryTwoStepsSecondsWhileShowing) {
    fill(0, 1);
    lists.PlayRow(0);
    player.rotationStep = 1;
    player.visualOn = true;
    player.ViewType = 14;
    for (int i = 0; i < 4; ++i) PlaybackMonitorTick(lists);
    EXPECT_EQ(player.ViewType, 20);
    EXPECT_EQ(player.log.count("clear15"), 1);
    player.visualOn = false;
    for (int i = 0; i < 4; ++i) PlaybackMonitorTick(lists);
    EXPECT_EQ(player.ViewType, 20);
    player.visualOn = true;
    player.FileType = 10;  // MIDI: no rotation
    player.mciMode = "playing";
    for (int i = 0; i < 4; ++i) PlaybackMonitorTick(lists);
    EXPECT_EQ(player.ViewType, 20);
}

}  // namespace
}  // namespace quorvex::playlist
