// Adding, dropping, deleting, moving, sorting and shuffling rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <functional>

#include "fake_player.h"
#include "playlist/playable.h"
#include "playlist/playlists.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

class ListOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lists.setPort(player.port());
    }
    QString touch(const QString& rel, const QByteArray& bytes = "x") {
        const QString p = dir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    void fill(int list, const QStringList& paths) {
        for (const QString& p : paths) lists.AddRow(p, list);
    }
    QStringList column(int list, int col = kColPath) const {
        QStringList out;
        for (int i = 0; i < lists.rowCount(list); ++i) out << lists.list(list).cell(i, col);
        return out;
    }
    void select(int list, std::vector<int> rows) { lists.list(list).selectOnly(rows); }

    QTemporaryDir dir;
    testing::FakePlayer player;
    Playlists lists;
};

TEST(PlayableTest, NameRules) {
    EXPECT_TRUE(IsPlayableByName("a.MP3"));
    EXPECT_FALSE(IsPlayableByName(".mp3"));     // not longer than four characters
    EXPECT_TRUE(IsPlayableByName("xx;*.m"));   // a substring test on the whole pattern
    EXPECT_FALSE(IsPlayableByName("a.m3u"));
    for (const char* name : {"a.flac", "a.OPUS", "a.wv", "a.aiff", "a.m4a", "a.ogg", "a.ape"})
        EXPECT_TRUE(IsPlayableByName(name)) << name;
    EXPECT_FALSE(IsPlayableByName("a.v"));
    EXPECT_FALSE(IsPlayableByName(".wv"));
    EXPECT_TRUE(IsDroppedPlaylist("/x/a.m3u"));
    EXPECT_FALSE(IsDroppedPlaylist("/x/a.M3U"));  // the drop test is case-sensitive
    EXPECT_TRUE(IsPlaylistEntry("A.M3U"));        // the browser's test is not
}

TEST_F(ListOpsTest, DropRules) {
    const QString folder = dir.path() + "/drop";
    touch("drop/one.mp3");
    touch("drop/two.wav");
    touch("drop/notes.txt");
    touch("drop/.hidden.mp3");
    touch("drop/sub/deep.mp3");
    QDir().mkpath(folder + "/folder.mp3.d");
    const QString pl = touch("pl.m3u", "#EXTM3U\r\nsong1.mp3\r\na.mp3\r\n");
    const QString caps = touch("CAPS.M3U", "song1.mp3\r\n");
    lists.DropItems({pl, caps, folder, folder + "/", "/x/y.MP3", "/x/readme", "abc"}, 1);
    EXPECT_EQ(column(1), QStringList({dir.path() + "/song1.mp3", folder + "/one.mp3",
                                      folder + "/two.wav", folder + "/one.mp3",
                                      folder + "/two.wav", "/x/y.MP3"}));
    EXPECT_TRUE(player.ListChanged);
    EXPECT_EQ(player.RandomOrder[1].size(), 6u);
}

TEST_F(ListOpsTest, DropThatAddsNothingToAnEmptyListChangesNothing) {
    lists.DropItems({"/x/readme.txt"}, 0);
    EXPECT_FALSE(player.ListChanged);
}

TEST_F(ListOpsTest, DropOnTheToolbarChoosesTheListByButton) {
    struct Case {
        int x;
        int list;  // -1: ignored
    };
    for (const Case c : {Case{0, 0}, Case{39, 0}, Case{40, 1}, Case{119, 2}, Case{120, -1},
                         Case{199, -1}, Case{-5, -1}}) {
        SCOPED_TRACE(c.x);
        Playlists l;
        testing::FakePlayer p;
        l.setPort(p.port());
        EXPECT_EQ(l.DropOnToolbar(c.x, 40, {"/m/a.mp3"}), c.list >= 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(l.rowCount(k), k == c.list ? 1 : 0);
    }
}

TEST_F(ListOpsTest, AddFolderKeepsRawNameBytes) {
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\x83\x65\xff.mp3";
    {
        FILE* f = fopen(raw.constData(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    lists.AddFolderFiles(dir.path(), 0);
    ASSERT_EQ(lists.rowCount(0), 1);
    EXPECT_EQ(lists.list(0).row(0).pathBytes(), raw);
    ::unlink(raw.constData());  // QTemporaryDir cannot remove names that are no UTF-8
}

TEST_F(ListOpsTest, BrowserEntriesReadPlaylistsAndAddFiles) {
    touch("list.M3U", "/abs/from/list.mp3\r\n");
    lists.AddBrowserEntries(dir.path(), {"b.mp3", "list.M3U", "a.mid"}, 2);
    EXPECT_EQ(column(2), QStringList({dir.path() + "/b.mp3", "/abs/from/list.mp3",
                                      dir.path() + "/a.mid"}));
    EXPECT_TRUE(player.ListChanged);
}

// An add that lets events run (its progress callback) may be asked for
// another add by those events: that one waits, so each add's rows stay
// together and in order.
TEST_F(ListOpsTest, AddStartedWhileAnAddLetsEventsRunWaitsForIt) {
    QStringList longRows, m3u;
    for (int i = 0; i < 40; ++i) {
        longRows << touch(QString("long/a%1.mp3").arg(i, 2, 10, QChar('0')));
        m3u << longRows.back();
    }
    touch("long.m3u", m3u.join("\r\n").toUtf8() + "\r\n");
    const QString b0 = touch("short/b0.mp3"), b1 = touch("short/b1.mp3");
    touch("short.m3u", (b1 + "\r\n" + b0 + "\r\n").toUtf8());
    struct Add {
        const char* name;
        std::function<void()> run;
        QStringList rows;
    };
    const Add outer[] = {
        {"drop folder", [&] { lists.DropItems({dir.path() + "/long"}, 0); }, longRows},
        {"playlist file", [&] { lists.LoadPlaylistFile(dir.path() + "/", "long.m3u", 0); },
         longRows},
    };
    const Add nested[] = {
        {"drop folder", [&] { lists.DropItems({dir.path() + "/short"}, 0); }, {b0, b1}},
        {"browser entries",
         [&] { lists.AddBrowserEntries(dir.path() + "/short", {"b1.mp3", "b0.mp3"}, 0); },
         {b1, b0}},
        {"playlist file", [&] { lists.LoadPlaylistFile(dir.path() + "/", "short.m3u", 0); },
         {b1, b0}},
        {"folder files", [&] { lists.AddFolderFiles(dir.path() + "/short", 0); }, {b0, b1}},
        {"row", [&] { lists.AddRow(b1, 0); }, {b1}},
    };
    for (const Add& o : outer) {
        for (const Add& n : nested) {
            SCOPED_TRACE(std::string(o.name) + " / " + n.name);
            lists.list(0).clear();
            int calls = 0;
            lists.setProgress([&](int) {
                if (++calls == 1) n.run();
            });
            o.run();
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(lists.busy());
            EXPECT_EQ(column(0), o.rows + n.rows);
        }
    }
}

TEST_F(ListOpsTest, DeleteAndListPos) {
    fill(0, {"/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3"});
    player.ListPos[0] = 3;
    select(0, {0, 2});
    lists.DeleteSelected();
    EXPECT_EQ(column(0), QStringList({"/2.mp3", "/4.mp3"}));
    EXPECT_EQ(player.ListPos[0], 3);  // left as it was
    EXPECT_EQ(player.RandomOrder[0].size(), 2u);
    select(0, {0, 1});
    lists.DeleteSelected();
    EXPECT_EQ(lists.rowCount(0), 0);
    EXPECT_EQ(player.ListPos[0], -1);
    EXPECT_TRUE(player.ListChanged);
}

TEST_F(ListOpsTest, MoveBlocks) {
    struct Case {
        const char* name;
        bool up;
        std::vector<int> selected;
        QString order;  // after the move, rows named a..e
        std::vector<int> selectedAfter;
    };
    const Case cases[] = {
        {"1 and 2 up: nothing moves", true, {0, 1}, "abcde", {0, 1}},
        {"2 and 3 up: the block moves", true, {1, 2}, "bcade", {0, 1}},
        {"1 and 3 up: only 3 moves", true, {0, 2}, "acbde", {0, 1}},
        {"4 and 5 down: nothing moves", false, {3, 4}, "abcde", {3, 4}},
        {"2 and 3 down: the block moves", false, {1, 2}, "adbce", {2, 3}},
        {"1 and 5 down", false, {0, 4}, "bacde", {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlists l;
        testing::FakePlayer p;
        l.setPort(p.port());
        for (const char* r : {"a", "b", "c", "d", "e"}) l.AddRow(QString("/m/%1.mp3").arg(r), 0);
        l.list(0).selectOnly(c.selected);
        c.up ? l.MoveUp() : l.MoveDown();
        QString order;
        for (int i = 0; i < 5; ++i) order += l.list(0).path(i).mid(3, 1);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(l.list(0).selectedRows(), c.selectedAfter);
        EXPECT_TRUE(p.ListChanged);
    }
}

TEST_F(ListOpsTest, SortColumnsPerMode) {
    struct Case {
        bool tag;
        int k;
        int column;  // -1: order unchanged
    };
    const Case cases[] = {{true, 0, kColTitle},  {true, 1, kColArtist}, {true, 2, kColTime},
                          {true, 3, kColTime},   {true, 4, kColPath},   {false, 3, kColTitle},
                          {false, 4, kColArtist}, {false, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tag " << c.tag << " k " << c.k);
        Playlists l;
        testing::FakePlayer p;
        l.setPort(p.port());
        l.rowBuilder().setOptions([&] { return RowOptions{c.tag, false, {}}; });
        // Rows whose columns disagree about the order.
        std::vector<PlaylistRow> rows(3);
        rows[0].cells = {"b", "C", "x", "10:00", "/z/a.mp3"};
        rows[1].cells = {"A", "a", "x", "100:00", "/y/c.mp3"};
        rows[2].cells = {"c", "B", "x", "02:00", "/x/b.mp3"};
        const auto before = rows;
        l.list(0).appendRows(rows);
        l.SortMenu(c.k);
        QStringList got, want;
        for (int i = 0; i < 3; ++i) got << l.list(0).path(i);
        auto sorted = before;
        if (c.column >= 0) {
            std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
                return a.cells[c.column].compare(b.cells[c.column], Qt::CaseInsensitive) < 0;
            });
        }
        for (const auto& r : sorted) want << r.path();
        EXPECT_EQ(got, want);
        EXPECT_TRUE(p.ListChanged);
    }
}

TEST_F(ListOpsTest, TimeSortsAsTextAndHeadingClickLeavesListChanged) {
    std::vector<PlaylistRow> rows(3);
    rows[0].cells = {"", "", "", "100:00", "/a"};
    rows[1].cells = {"", "", "", "20:00", "/b"};
    rows[2].cells = {"", "", "", "09:59", "/c"};
    lists.list(0).appendRows(rows);
    lists.SortByHeading(kColTime);
    EXPECT_EQ(column(0), QStringList({"/c", "/a", "/b"}));
    EXPECT_FALSE(player.ListChanged);
}

TEST_F(ListOpsTest, ShuffleExchangeRuleAndListPos) {
    fill(0, {"/a", "/b", "/c"});
    player.CurrentFile = "/a";
    select(0, {1});
    // i=1 draws j=3, i=2 draws j=2, i=3 draws j=1.
    player.randoms = {0.7, 0.4, 0.0};
    lists.SortMenu(5);
    // [a b c] -> swap 1,3: [c b a] -> i=2 stays -> swap 3,1: [a b c]
    EXPECT_EQ(column(0), QStringList({"/a", "/b", "/c"}));
    EXPECT_EQ(player.ListPos[0], 0);
    EXPECT_TRUE(lists.list(0).selectedRows().empty());
    player.randoms = {0.99, 0.0, 0.0};
    lists.Shuffle();  // swap 1,3 -> [c b a]; swap 2,1 -> [b c a]; swap 3,1 -> [a c b]
    EXPECT_EQ(column(0), QStringList({"/a", "/c", "/b"}));
    EXPECT_EQ(player.ListPos[0], 0);

    Playlists one;
    testing::FakePlayer p;
    one.setPort(p.port());
    one.AddRow("/only", 0);
    p.randoms = {0.9};
    one.Shuffle();
    EXPECT_EQ(one.list(0).path(0), "/only");
    EXPECT_TRUE(p.ListChanged);
}

TEST_F(ListOpsTest, RowsPlayLoadAndRemove) {
    fill(1, {"/a.mp3", "/b.mp3", "/a.mp3"});
    fill(2, {"/a.mp3"});
    player.CurrentListNo = 1;
    lists.PlayRow(1);
    EXPECT_EQ(player.played, QStringList({"/b.mp3"}));
    EXPECT_EQ(player.ListPos[1], 1);
    EXPECT_EQ(player.TrackFromList, 1);
    lists.LoadRow(2);
    EXPECT_EQ(player.CurrentFile, "/a.mp3");
    EXPECT_EQ(player.TrackFromList, 0);
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_FALSE(player.ListChanged);
    lists.LoadFromFolder("/dir", "x.m3u");
    EXPECT_EQ(player.CurrentFile, "/a.mp3");  // playlist files are not loaded
    lists.LoadFromFolder("/dir", "x.mp3");
    EXPECT_EQ(player.CurrentFile, "/dir/x.mp3");

    player.CurrentFile = "/a.mp3";
    EXPECT_TRUE(lists.RemoveCurrentFromLists());
    EXPECT_EQ(column(1), QStringList({"/b.mp3"}));
    EXPECT_EQ(lists.rowCount(2), 0);
    EXPECT_EQ(player.ListPos[1], 2);  // not adjusted
    EXPECT_TRUE(player.ListChanged);
    player.ListChanged = false;
    EXPECT_FALSE(lists.RemoveCurrentFromLists());
    EXPECT_FALSE(player.ListChanged);
}

TEST_F(ListOpsTest, SwitchListClearsCdFlagAndKeepsRows) {
    fill(0, {"/a"});
    player.PlayFromCdList = true;
    lists.SwitchList(2);
    EXPECT_EQ(player.CurrentListNo, 2);
    EXPECT_FALSE(player.PlayFromCdList);
    EXPECT_FALSE(player.ListChanged);
    lists.SwitchList(7);
    EXPECT_EQ(player.CurrentListNo, 2);
}

}  // namespace
}  // namespace quorvex::playlist
