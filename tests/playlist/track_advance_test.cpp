// Next and previous track, the random order and the visualization-mode
// sequence, over a scripted player. The monitor's end rules that call into
// these are in binding_test.cpp, on the real player.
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

    testing::FakePlayer player;
    Playlists lists;
};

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

}  // namespace
}  // namespace quorvex::playlist
