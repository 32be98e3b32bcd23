// The list file "Quorvex.m3u" and single playlist files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "fake_player.h"
#include "playlist/playlists.h"
#include "../support/qt_printers.h"
#include "../support/write_failures.h"

namespace quorvex::playlist {
namespace {

class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lists.setPort(player.port());
    }
    QString file(const QString& name) const { return dir.path() + "/" + name; }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList paths(int list) const {
        QStringList out;
        for (int i = 0; i < lists.rowCount(list); ++i) out << lists.list(list).path(i);
        return out;
    }

    QTemporaryDir dir;
    testing::FakePlayer player;
    Playlists lists;
};

TEST_F(ListFileTest, MarkersAndSections) {
    struct Case {
        const char* name;
        QByteArray text;
        QStringList a, b, c;
    };
    const Case cases[] = {
        {"B first then A; lines before a marker go to A",
         "/pre.mp3\r\n#ListB\r\n/b1.mp3\r\n#ListA\r\n/a1.mp3\r\n", {"/pre.mp3", "/a1.mp3"},
         {"/b1.mp3"}, {}},
        {"empty lines skipped, other # lines are rows",
         "#EXTM3U\r\n\r\n#ListC\r\n\r\n#EXTINF:1,x\r\n/c.mp3\r\n", {"#EXTM3U"}, {},
         {"#EXTINF:1,x", "/c.mp3"}},
        {"markers match the whole line only",
         "#lista\r\n #ListB\r\n#ListB \r\n#ListC\r\n", {"#lista", " #ListB", "#ListB "}, {}, {}},
        {"LF and lone CR line ends", "#ListB\n/x.mp3\r/y.mp3\r\r\n/z.mp3", {},
         {"/x.mp3", "/y.mp3", "/z.mp3"}, {}},
        {"a byte-order mark before the first marker", "\xEF\xBB\xBF#ListC\r\n/c.mp3\r\n", {}, {},
         {"/c.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlists fresh;
        testing::FakePlayer p;
        fresh.setPort(p.port());
        write("Quorvex.m3u", c.text);
        fresh.ReadListFile(file("Quorvex.m3u"));
        for (int k = 0; k < 3; ++k) {
            QStringList got;
            for (int i = 0; i < fresh.rowCount(k); ++i) got << fresh.list(k).path(i);
            EXPECT_EQ(got, k == 0 ? c.a : (k == 1 ? c.b : c.c)) << "list " << k;
        }
        EXPECT_FALSE(p.ListChanged);
    }
}

TEST_F(ListFileTest, ListPosFollowsCurrentFileLastMatchWins) {
    player.CurrentFile = "/m/song.mp3";
    write("Quorvex.m3u",
          "/m/song.mp3\r\n#ListC\r\n/m/a.mp3\r\n/m/song.mp3\r\n/m/b.mp3\r\n/m/song.mp3\r\n"
          "#ListB\r\n/m/SONG.mp3\r\n");
    lists.ReadListFile(file("Quorvex.m3u"));
    EXPECT_EQ(player.ListPos[0], 0);
    EXPECT_EQ(player.ListPos[1], -1);  // comparison is case-sensitive
    EXPECT_EQ(player.ListPos[2], 3);
}

TEST_F(ListFileTest, StartAndExitInTheProgramFolder) {
    lists.ReadListFileAtStart(dir.path());  // no list file: empty, no random order
    EXPECT_EQ(lists.rowCount(0) + lists.rowCount(1) + lists.rowCount(2), 0);
    EXPECT_TRUE(player.RandomOrder[0].empty());
    write("Quorvex.m3u", "/a.mp3\r\n/b.mp3\r\n#ListC\r\n/c.mp3\r\n");
    lists.ReadListFileAtStart(dir.path());
    EXPECT_EQ(player.RandomOrder[0].size(), 2u);
    EXPECT_EQ(player.RandomOrder[2].size(), 1u);
    EXPECT_EQ(player.RandomCursor[4], 1);
    EXPECT_FALSE(player.ListChanged);
    lists.AddRow("/d.mp3", 1);
    player.ListChanged = true;
    EXPECT_TRUE(lists.WriteListFileAtExit(dir.path()));
    EXPECT_EQ(read("Quorvex.m3u"),
              "#ListA\r\n/a.mp3\r\n/b.mp3\r\n#ListB\r\n/d.mp3\r\n#ListC\r\n/c.mp3\r\n");
}

TEST_F(ListFileTest, RoundTripKeepsBlanksJapaneseAndRawBytes) {
    const QByteArray text =
        "#ListA\r\n/music/a b  c.mp3\r\n/音楽/曲 名.mp3\r\n"
        "#ListC\r\n/raw/\x83\x65\x83\x58\x83\x67.mp3\r\n/bad/\xff\xfe\x80.mp3\r\n";
    write("Quorvex.m3u", text);
    lists.ReadListFile(file("Quorvex.m3u"));
    ASSERT_EQ(lists.rowCount(0), 2);
    ASSERT_EQ(lists.rowCount(2), 2);
    // CP932 is read as text for display...
    EXPECT_EQ(lists.list(2).path(0), QString::fromUtf8("/raw/テスト.mp3"));
    // ...and written back byte for byte.
    player.ListChanged = true;
    ASSERT_TRUE(lists.WriteListFileIfChanged(file("out.m3u")));
    EXPECT_EQ(read("out.m3u"), text);
}

TEST_F(ListFileTest, WrittenOnlyWhenChangedAndEmptyListsWriteNothing) {
    write("Quorvex.m3u", "#ListB\r\n/b.mp3\r\n");
    lists.ReadListFile(file("Quorvex.m3u"));
    player.ListChanged = false;
    write("Quorvex.m3u", "untouched");
    EXPECT_TRUE(lists.WriteListFileIfChanged(file("Quorvex.m3u")));
    EXPECT_EQ(read("Quorvex.m3u"), "untouched");

    lists.AddRow("/c.mp3", 2);
    player.ListChanged = true;
    EXPECT_TRUE(lists.WriteListFileIfChanged(file("Quorvex.m3u")));
    EXPECT_EQ(read("Quorvex.m3u"), "#ListB\r\n/b.mp3\r\n#ListC\r\n/c.mp3\r\n");

    for (int k = 0; k < 3; ++k) {
        player.CurrentListNo = static_cast<int16_t>(k);
        lists.Clear();
    }
    EXPECT_TRUE(lists.WriteListFileIfChanged(file("Quorvex.m3u")));
    EXPECT_EQ(read("Quorvex.m3u"), "");
}

TEST_F(ListFileTest, UnwritableFolderFailsWithoutHarm) {
    lists.AddRow("/a.mp3", 0);
    player.ListChanged = true;
    EXPECT_FALSE(lists.WriteListFile(file("no/such/folder/Quorvex.m3u")));
}

TEST_F(ListFileTest, WriteThatRunsOutOfRoomKeepsTheOldFile) {
    const QByteArray old = "#ListB\r\n/old.mp3\r\n";
    write("Quorvex.m3u", old);
    for (int i = 0; i < 200; ++i) lists.AddRow(QString("/music/track%1.mp3").arg(i), 0);
    player.ListChanged = true;
    {
        quorvex::testing::FileSizeLimit limit(1024);  // fails like a full disk
        EXPECT_FALSE(lists.WriteListFile(file("Quorvex.m3u")));
    }
    EXPECT_EQ(read("Quorvex.m3u"), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Quorvex.m3u"});
}

TEST_F(ListFileTest, JunkNeverBreaksTheReader) {
    QByteArray junk;
    for (int i = 0; i < 70000; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
    QByteArray longLine(16 * 1024 * 1024, 'x');
    write("junk.m3u", junk);
    write("long.m3u", "#ListB\r\n/a.mp3\r\n" + longLine + "\r\n/b.mp3\r" + longLine);
    lists.ReadListFile(file("junk.m3u"));
    EXPECT_GT(lists.rowCount(0) + lists.rowCount(1) + lists.rowCount(2), 0);
    Playlists other;
    testing::FakePlayer p;
    other.setPort(p.port());
    other.ReadListFile(file("long.m3u"));
    QStringList got;
    for (int i = 0; i < other.rowCount(1); ++i) got << other.list(1).path(i);
    EXPECT_EQ(got, QStringList({"/a.mp3", "/b.mp3"}));  // lines past the limit are no paths
    // The same files read as playlist files.
    other.LoadPlaylistFile(dir.path() + "/", "junk.m3u", 2);
    other.LoadPlaylistFile(dir.path() + "/", "long.m3u", 0);
    EXPECT_EQ(other.list(0).path(0), "/a.mp3");
    EXPECT_EQ(other.rowCount(0), 2);
}

// A path holding a line break or a NUL is not a row, from whatever source:
// written back it would turn into other rows and markers after a restart.
TEST_F(ListFileTest, PathsWithLineBreaksOrNulAreNoRows) {
    const QByteArray inject = QByteArrayLiteral(
        "file:///m/a.mp3%0A%23ListB%0A/etc/passwd.mp3\r\n"
        "file:///m/b.mp3%0D%23ListC%0D/etc/shadow.mp3\r\n"
        "file:///m/c%00.mp3\r\n"
        "/m/raw\0nul.mp3\r\n"
        "/m/good.mp3\r\n");
    write("in.m3u", inject);
    write("in.m3u8", inject);
    write("Quorvex.m3u", QByteArrayLiteral("#ListA\r\n/m/raw\0nul.mp3\r\n/m/good.mp3\r\n"));
    QDir().mkpath(file("folder"));
    for (const char* name : {"line\nbreak.mp3", "cr\rname.mp3", "fine.mp3"}) {
        QFile f(file("folder/") + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Source {
        const char* name;
        std::function<void()> add;  // into list 0
        QStringList rows;
    };
    const Source sources[] = {
        {".m3u", [&] { lists.LoadPlaylistFile(dir.path() + "/", "in.m3u", 0); }, {"/m/good.mp3"}},
        {".m3u8", [&] { lists.LoadPlaylistFile(dir.path() + "/", "in.m3u8", 0); },
         {"/m/good.mp3"}},
        {"list file", [&] { lists.ReadListFile(file("Quorvex.m3u")); }, {"/m/good.mp3"}},
        {"drop",
         [&] {
             lists.DropItems({"/m/x.mp3\n#ListB\n/etc/passwd.mp3", QString("/m/n") + QChar(0) +
                              ".mp3", "/m/crlf\r\n.mp3"}, 0);
         },
         {}},
        {"folder", [&] { lists.AddFolderFiles(file("folder"), 0); }, {file("folder/fine.mp3")}},
        {"single rows",
         [&] {
             lists.AddRow("/m/y.mp3\n#ListC", 0);
             lists.AddRow("/m/z.mp3", 0, "/m/z\n.mp3");
         },
         {}},
    };
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        lists.list(0).clear();
        src.add();
        EXPECT_EQ(paths(0), src.rows);
    }

    // A renamed file's rows reach the list file: the rename marks the lists
    // changed, a path held by no row does not.
    lists.list(0).clear();
    lists.list(2).clear();
    lists.AddRow("/m/old.mp3", 0);
    lists.AddRow("/m/old.mp3", 2);
    player.ListChanged = false;
    lists.RenamePath("/m/absent.mp3", "/m/new.mp3");
    EXPECT_FALSE(player.ListChanged);
    lists.RenamePath("/m/old.mp3", "/m/new.mp3");
    EXPECT_TRUE(player.ListChanged);
    ASSERT_TRUE(lists.WriteListFileIfChanged(file("renamed.m3u")));
    EXPECT_EQ(read("renamed.m3u"), "#ListA\r\n/m/new.mp3\r\n#ListC\r\n/m/new.mp3\r\n");
    lists.list(2).clear();

    // A row that comes to hold a line break (a rename) is left out when written.
    lists.list(0).clear();
    lists.AddRow("/m/1.mp3", 0);
    lists.AddRow("/m/2.mp3", 0);
    lists.AddRow("/m/3.mp3", 1);
    lists.RenamePath("/m/2.mp3", "/m/2.mp3\n#ListC\n/etc/passwd.mp3");
    lists.RenamePath("/m/3.mp3", QString("/m/3") + QChar(0) + ".mp3");
    player.ListChanged = true;
    ASSERT_TRUE(lists.WriteListFile(file("out.m3u")));
    EXPECT_EQ(read("out.m3u"), "#ListA\r\n/m/1.mp3\r\n");
    ASSERT_TRUE(lists.WritePlaylistFile(file("one.m3u"), 0));
    EXPECT_EQ(read("one.m3u"), "/m/1.mp3\r\n");
}

// A list holds at most kMaxListRows rows, from any source, so that a huge
// list file of short lines cannot take gigabytes; the rest of such a file is
// read through (later lists still fill) without being kept.
TEST_F(ListFileTest, ListsStopAtTheRowLimit) {
    QByteArray big = "#ListA\r\n";
    big.reserve(12 * (kMaxListRows + 20));
    for (int i = 0; i < kMaxListRows + 10; ++i) big += "/" + QByteArray::number(i) + ".mp3\r\n";
    big += "#ListB\r\n/b1.mp3\r\n/b2.mp3\r\n";
    write("Quorvex.m3u", big);
    player.CurrentFile = QString("/%1.mp3").arg(kMaxListRows + 5);  // a line past the limit
    ASSERT_TRUE(lists.ReadListFile(file("Quorvex.m3u")));
    EXPECT_EQ(lists.rowCount(0), kMaxListRows);
    EXPECT_EQ(lists.list(0).path(kMaxListRows - 1), QString("/%1.mp3").arg(kMaxListRows - 1));
    EXPECT_EQ(paths(1), QStringList({"/b1.mp3", "/b2.mp3"}));
    EXPECT_EQ(player.ListPos[0], -1);

    // A full list takes no more rows from playlists, folders or drops.
    write("more.m3u", "/more1.mp3\r\n/more2.mp3\r\n");
    QDir().mkpath(file("f"));
    QFile(file("f/x.mp3")).open(QIODevice::WriteOnly);
    lists.LoadPlaylistFile(dir.path() + "/", "more.m3u", 0);
    lists.AddFolderFiles(file("f"), 0);
    lists.DropItems({file("f/x.mp3")}, 0);
    lists.AddRow("/one.mp3", 0);
    EXPECT_EQ(lists.rowCount(0), kMaxListRows);
    // Below the limit a playlist fills the list up to it.
    lists.list(1).clear();
    for (int i = 0; i < kMaxListRows - 1; ++i) lists.list(1).appendRow(lists.list(0).row(i));
    lists.LoadPlaylistFile(dir.path() + "/", "more.m3u", 1);
    EXPECT_EQ(lists.rowCount(1), kMaxListRows);
    EXPECT_EQ(lists.list(1).path(kMaxListRows - 1), "/more1.mp3");
}

// A list file's rows past the limit are not shown but never lost: an edit
// and the exit write give them back after the list's rows, in their order
// (they were cut, and the first edit wrote the cut list over the file);
// saving the list as a playlist file keeps them too; clearing the list
// drops them.
TEST_F(ListFileTest, RowsPastTheLimitAreWrittenBackWhole) {
    QByteArray a;
    for (int i = 0; i < kMaxListRows + 10; ++i) a += "/" + QByteArray::number(i) + ".mp3\r\n";
    write("Quorvex.m3u", "#ListA\r\n" + a + "#ListB\r\n/b1.mp3\r\n/b2.mp3\r\n");
    ASSERT_TRUE(lists.ReadListFile(file("Quorvex.m3u")));
    EXPECT_EQ(lists.rowCount(0), kMaxListRows);
    lists.SwitchList(1);
    lists.list(1).setSelected(0, true);
    lists.DeleteSelected();
    ASSERT_TRUE(player.ListChanged);
    ASSERT_TRUE(lists.WriteListFileIfChanged(file("Quorvex.m3u")));
    EXPECT_TRUE(read("Quorvex.m3u") == "#ListA\r\n" + a + "#ListB\r\n/b2.mp3\r\n");
    ASSERT_TRUE(lists.WritePlaylistFile(file("a.m3u"), 0));
    EXPECT_TRUE(read("a.m3u") == a);
    lists.SwitchList(0);
    lists.Clear();
    ASSERT_TRUE(lists.WriteListFile(file("Quorvex.m3u")));
    EXPECT_EQ(read("Quorvex.m3u"), "#ListB\r\n/b2.mp3\r\n");
}

TEST_F(ListFileTest, PlaylistFileRules) {
    write("pl.m3u",
          "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\na.mp3\r\nsong1.mp3\r\n"
          "/abs/track.mp3\r\n\\win\\x.mp3\r\nsub/deep.mp3\n"
          "file:///url/a%20b.mp3\r\n");
    const QString folder = dir.path() + "/";
    lists.LoadPlaylistFile(folder, "pl.m3u", 1);
    EXPECT_EQ(paths(1), QStringList({folder + "song1.mp3", "/abs/track.mp3",
                                     folder + "\\win\\x.mp3", folder + "sub/deep.mp3",
                                     "/url/a b.mp3"}));
    EXPECT_FALSE(player.ListChanged);  // the caller sets it
}

TEST_F(ListFileTest, PlaylistFileEncodings) {
    // .m3u tolerates CP932 per line; .m3u8 is UTF-8.
    write("cp.m3u", "/x/\x83\x65\x83\x58\x83\x67.mp3\r\n/x/曲.mp3\r\n");
    write("u.m3u8", "/y/曲名.mp3\r\n");
    lists.LoadPlaylistFile(dir.path() + "/", "cp.m3u", 0);
    lists.LoadPlaylistFile(dir.path() + "/", "u.m3u8", 0);
    EXPECT_EQ(paths(0), QStringList({QString::fromUtf8("/x/テスト.mp3"),
                                     QString::fromUtf8("/x/曲.mp3"),
                                     QString::fromUtf8("/y/曲名.mp3")}));
    lists.WritePlaylistFile(file("back.m3u"), 0);
    EXPECT_EQ(read("back.m3u"),
              "/x/\x83\x65\x83\x58\x83\x67.mp3\r\n/x/曲.mp3\r\n/y/曲名.mp3\r\n");
}

TEST_F(ListFileTest, SaveDialogAddsExtensionUnlessPresentInAnyCase) {
    lists.AddRow("/a.mp3", 0);
    QString answer;
    QString askedFolder;
    lists.setCurDir([] { return QString("/cur/dir"); });
    lists.setSaveDialog([&](const QString&, const QString& folder, const QString&) {
        askedFolder = folder;
        return answer;
    });
    answer = file("plain");
    EXPECT_TRUE(lists.SavePlaylistFile());
    EXPECT_EQ(read("plain.m3u"), "/a.mp3\r\n");
    EXPECT_EQ(askedFolder, "/cur/dir");
    answer = file("CAPS.M3U");
    EXPECT_TRUE(lists.SavePlaylistFile());
    EXPECT_EQ(read("CAPS.M3U"), "/a.mp3\r\n");
    EXPECT_FALSE(QFile::exists(file("CAPS.M3U.m3u")));
    answer = "";
    EXPECT_FALSE(lists.SavePlaylistFile());
    EXPECT_FALSE(player.ListChanged);
}

}  // namespace
}  // namespace quorvex::playlist
