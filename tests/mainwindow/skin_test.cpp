// The skin file table, the file choice and its messages, the region file
// bounds, and LoadSkin applied to the real window.
#include "mainwindow/skin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QtEndian>
#include <random>

#include "fakes.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/canvas_widget.h"
#include "settings/split_number_list.h"

namespace quorvex::mainwindow {
namespace {

using testing::FakeHost;
using testing::FakePlayer;
using testing::ProgramFolderFixture;

TEST(SkinFile, MissingKeysGiveDefaultsThatHideEverything) {
    const SkinLayout s = ReadSkinFile("/nonexistent/none.tsk");
    EXPECT_EQ(s.version, 0);
    EXPECT_EQ(s.width, 60);
    EXPECT_EQ(s.height, 30);
    EXPECT_FALSE(s.box);
    for (const SkinLabel& l : s.labels) EXPECT_FALSE(l.visible());
    EXPECT_FALSE(s.lyrics.present);
    for (const SkinPlace& b : s.buttons) EXPECT_FALSE(b.used());
    EXPECT_FALSE(s.panel.used());
    EXPECT_FALSE(s.display.used());
    EXPECT_FALSE(s.seekBar.used());
    EXPECT_FALSE(s.volumeBar.used());
}

struct TableCase {
    const char* name;
    const char* file;
    std::function<void(const SkinLayout&)> check;
};

TEST(SkinFile, TableCases) {
    ProgramFolderFixture home;
    const std::vector<TableCase> cases = {
        {"hidden but moved", "[Label]\nLabelC=-1,5,5,40,12,9,255,0,0\n",
         [](const SkinLayout& s) {
             EXPECT_FALSE(s.labels[2].visible());
             EXPECT_EQ(s.labels[2].rect, QRect(-1, 5, 5, 40));
             EXPECT_EQ(s.labels[2].fontSize, 12);
             EXPECT_EQ(s.labels[2].colour, QColor(9, 255, 0));
         }},
        {"short list inherits the list before it",
         "[Label]\nLabelA=1,2,30,40,9,10,20,30\nLabelB=10,20\n",
         [](const SkinLayout& s) {
             EXPECT_EQ(s.labels[1].rect, QRect(10, 20, 30, 40));
             EXPECT_EQ(s.labels[1].fontSize, 9);
             EXPECT_EQ(s.labels[1].colour, QColor(10, 20, 30));
         }},
        {"empty field reads 0", "[Label]\nLabelA=10,,30,40,12,0,0,0\n",
         [](const SkinLayout& s) { EXPECT_EQ(s.labels[0].rect, QRect(10, 0, 30, 40)); }},
        {"colour above 255 counts as 255", "[Main]\nRGB=300,12.5,-4\n",
         [](const SkinLayout& s) { EXPECT_EQ(s.background, QColor(255, 12, 0)); }},
        {"box and size", "[Main]\nVer=4\nSize=200,100\nBox=1\n",
         [](const SkinLayout& s) {
             EXPECT_TRUE(s.box);
             EXPECT_EQ(s.width, 200);
             EXPECT_EQ(s.height, 100);
         }},
        {"lyrics panel with its background",
         "[Label]\nLyrics=5,6,70,80,11,1,2,3,4,5,6\nLyrics2=7,8,9,1,1,1,1\n",
         [](const SkinLayout& s) {
             EXPECT_TRUE(s.lyrics.present);
             EXPECT_EQ(s.lyrics.rect, QRect(5, 6, 70, 80));
             EXPECT_EQ(s.lyrics.colour1, QColor(1, 2, 3));
             EXPECT_EQ(s.lyrics.colour2, QColor(4, 5, 6));
             EXPECT_EQ(s.lyrics.background, QColor(7, 8, 9));
         }},
        // Lyrics2 is not read without a panel, so ButtonA's short list
        // inherits from the Lyrics default rather than from Lyrics2.
        {"Lyrics2 skipped without a panel", "[Label]\nLyrics2=7,8,9\n[Button]\nButtonA=3\n",
         [](const SkinLayout& s) {
             EXPECT_EQ(s.buttons[0].left, 3);
             EXPECT_EQ(s.buttons[0].top, 0);
         }},
        {"places and bars in key order",
         "[Button]\nButtonG=70,7\n[Disp]\nDispA=1,2\nDispB=3,4\nDispC=5,6,7,8,9,10,11\n"
         "DispD=12,13,14,15,16,17,18\n[Command]\nCommandD=40,4\n",
         [](const SkinLayout& s) {
             EXPECT_EQ(s.buttons[6].left, 70);
             EXPECT_EQ(s.panel.left, 1);
             EXPECT_EQ(s.commands[3].left, 40);
             EXPECT_EQ(s.display.top, 4);
             EXPECT_EQ(s.seekBar.rect, QRect(5, 6, 7, 8));
             EXPECT_EQ(s.seekBar.background, QColor(9, 10, 11));
             EXPECT_EQ(s.volumeBar.rect, QRect(12, 13, 14, 15));
             EXPECT_EQ(s.volumeBar.background, QColor(16, 17, 18));
             EXPECT_FALSE(s.art.used());  // no art rectangle unless asked
         }},
        {"art rectangle", "[Disp]\nDispE=200,10,64,48\n",
         [](const SkinLayout& s) {
             EXPECT_TRUE(s.art.used());
             EXPECT_EQ(s.art.rect, QRect(200, 10, 64, 48));
         }},
        {"art rectangle unused: negative left",
         "[Disp]\nDispE=-1,10,64,48\n",
         [](const SkinLayout& s) { EXPECT_FALSE(s.art.used()); }},
        {"art rectangle without a size", "[Disp]\nDispE=3,4,0,20\n",
         [](const SkinLayout& s) { EXPECT_FALSE(s.art.used()); }},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ReadSkinFile(home.Write("t.tsk", c.file)));
    }
}

TEST(SkinChoice, MessagesAndFallbacks) {
    ProgramFolderFixture home;
    const QString def = home.Write("skin/default/default.tsk", "[Main]\nVer=4\n");
    const QString old = home.Write("skin/old/old.tsk", "[Main]\nVer=3\n");
    const QString good = home.Write("skin/good/good.tsk", "[Main]\nVer=4\n");

    // First start (no ini): the default, silently, whatever was remembered.
    SkinChoice c = ChooseSkinFile(old);
    EXPECT_TRUE(c.isDefault);
    EXPECT_TRUE(c.messages.isEmpty());
    EXPECT_EQ(c.skinName, def);
    c = ChooseSkinFile("");  // a first start remembers no skin at all
    EXPECT_TRUE(c.isDefault);
    EXPECT_TRUE(c.messages.isEmpty());
    EXPECT_EQ(c.skinName, def);

    home.WriteIni();
    c = ChooseSkinFile("");
    EXPECT_EQ(c.messages, QStringList{QString::fromUtf8(kSkinNotFoundMessage)});
    c = ChooseSkinFile(old);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.messages, QStringList{QString::fromUtf8(kSkinVersionMessage)});
    EXPECT_EQ(QString::fromUtf8(kSkinVersionMessage),
              QString::fromUtf8("Skinのバージョンが異なります\nDefaultSkinをロードします"));

    c = ChooseSkinFile(home.Path("skin/gone/gone.tsk"));
    EXPECT_EQ(
        c.messages,
        QStringList{QString::fromUtf8("指定のSkinが見つかりません\nDefaultSkinをロードします")});
    EXPECT_EQ(c.folder, home.Path("skin/default/"));
    EXPECT_EQ(c.file, "default.tsk");

    c = ChooseSkinFile(good);
    EXPECT_FALSE(c.isDefault);
    EXPECT_TRUE(c.messages.isEmpty());
    EXPECT_EQ(c.folder, home.Path("skin/good/"));
    EXPECT_EQ(c.file, "good.tsk");
    EXPECT_EQ(c.skinName, good);

    QFile::remove(def);
    c = ChooseSkinFile(home.Path("skin/gone/gone.tsk"));
    EXPECT_EQ(c.messages,
              (QStringList{
                  QString::fromUtf8(kSkinNotFoundMessage),
                  QString::fromUtf8("DefaultSkinが見つかりません\n再インストールしてください")}));
}

QByteArray RegionBytes(quint32 headerSize, quint32 type, quint32 count, quint32 dataSize,
                       const std::vector<QRect>& rects) {
    QByteArray b;
    auto put = [&b](qint32 v) {
        char w[4];
        qToLittleEndian<qint32>(v, w);
        b.append(w, 4);
    };
    put(headerSize);
    put(type);
    put(count);
    put(dataSize);
    for (int i = 0; i < 4; ++i) put(0);
    for (const QRect& r : rects) {
        put(r.left());
        put(r.top());
        put(r.right() + 1);
        put(r.bottom() + 1);
    }
    return b;
}

TEST(RegionFile, ValidAndOutOfFormatFiles) {
    ProgramFolderFixture home;
    EXPECT_EQ(RegionFileFor("/s/", "abc.tsk"), "/s/abc.rgn");
    EXPECT_EQ(RegionFileFor("/s/", "a.b.tsk"), "/s/a.b.rgn");
    EXPECT_EQ(RegionFileFor("/s/", "noext"), "/s/rgn");

    EXPECT_EQ(ReadRegionFile(home.Path("none.rgn")).status, RegionStatus::Missing);

    const std::vector<QRect> two = {QRect(0, 0, 10, 5), QRect(2, 5, 6, 5)};
    RegionResult ok = ReadRegionFile(home.Write("ok.rgn", RegionBytes(32, 1, 2, 32, two)));
    ASSERT_EQ(ok.status, RegionStatus::Ok);
    EXPECT_EQ(ok.region, QRegion(two[0]) + QRegion(two[1]));
    EXPECT_TRUE(ok.region.contains(QPoint(9, 4)));
    EXPECT_FALSE(ok.region.contains(QPoint(9, 6)));

    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    std::vector<QRect> many(5000, QRect(0, 0, 1, 1));
    const Bad bad[] = {
        {"count 5000", RegionBytes(32, 1, 5000, 16 * 5000, many)},
        {"count 4002", RegionBytes(32, 1, 4002, 16 * 4002, many)},
        {"shorter than announced", RegionBytes(32, 1, 3, 48, two)},
        {"data size not 16 x count", RegionBytes(32, 1, 2, 40, two)},
        {"header size", RegionBytes(28, 1, 2, 32, two)},
        {"type", RegionBytes(32, 2, 2, 32, two)},
        {"no rectangles", RegionBytes(32, 1, 0, 0, {})},
        {"truncated header", QByteArray("\x20\0\0\0", 4)},
        {"only empty rectangles", RegionBytes(32, 1, 1, 16, {QRect(QPoint(5, 5), QPoint(4, 4))})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(ReadRegionFile(home.Write("bad.rgn", b.bytes)).status, RegionStatus::Invalid);
    }
    // 4001 rectangles is still within the format.
    std::vector<QRect> rows;
    for (int y = 0; y < 4001; ++y) rows.push_back(QRect(0, y, 3 + y % 2, 1));
    EXPECT_EQ(
        ReadRegionFile(home.Write("max.rgn", RegionBytes(32, 1, 4001, 16 * 4001, rows))).status,
        RegionStatus::Ok);
}

QRegion UnionOf(const std::vector<QRect>& rects) {
    QRegion r;
    for (const QRect& x : rects) r += x;
    return r;
}

// The region read equals the union of its rectangles, whatever their order
// or overlap, and is a well-formed region (its operations agree with it).
TEST(RegionFile, RectangleListsGiveTheirUnion) {
    ProgramFolderFixture home;
    struct Case {
        const char* name;
        std::vector<QRect> rects;
    };
    std::vector<Case> cases;
    Case rows{"4001-row staircase, one rectangle per row", {}};
    for (int y = 0; y < 4001; ++y) rows.rects.push_back(QRect(0, y, 1 + y % 97, 1));
    cases.push_back(rows);
    Case columns{"columns of falling height", {}};
    for (int i = 0; i < 60; ++i) columns.rects.push_back(QRect(2 * i, i, 1, 60 - i));
    cases.push_back(columns);
    Case mixed{"overlapping, abutting and unsorted", {}};
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const int x = int(random() % 90), y = int(random() % 90);
        mixed.rects.push_back(QRect(x, y, 1 + int(random() % 10), 1 + int(random() % 10)));
    }
    cases.push_back(mixed);
    cases.push_back({"bands that join", {QRect(0, 0, 5, 2), QRect(5, 0, 5, 2), QRect(0, 2, 10, 3),
                                         QRect(20, 9, 2, 2), QRect(0, 5, 10, 1)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = quint32(c.rects.size());
        const RegionResult r =
            ReadRegionFile(home.Write("case.rgn", RegionBytes(32, 1, n, 16 * n, c.rects)));
        ASSERT_EQ(r.status, RegionStatus::Ok);
        const QRegion expected = UnionOf(c.rects);
        EXPECT_EQ(r.region.boundingRect(), expected.boundingRect());
        EXPECT_TRUE((r.region ^ expected).isEmpty());
        EXPECT_TRUE((r.region - expected).isEmpty());
        EXPECT_EQ(r.region.intersected(expected.boundingRect()), expected);
        const QRect box = expected.boundingRect();
        const int step = box.height() > 200 ? 37 : 1;
        for (int y = box.top() - 1; y <= box.bottom() + 1; y += step)
            for (int x = box.left() - 1; x <= box.right() + 1; ++x)
                ASSERT_EQ(r.region.contains(QPoint(x, y)), expected.contains(QPoint(x, y)))
                    << x << "," << y;
    }
}

// 4001 columns of falling height need 8,006,001 rectangles as a region:
// such a file is refused at once instead of taking minutes and gigabytes.
TEST(RegionFile, OutlineOfMillionsOfRectanglesIsRefused) {
    ProgramFolderFixture home;
    std::vector<QRect> columns;
    for (int i = 0; i < 4001; ++i) columns.push_back(QRect(2 * i, i, 1, 4001 - i));
    const RegionResult r =
        ReadRegionFile(home.Write("stairs.rgn", RegionBytes(32, 1, 4001, 16 * 4001, columns)));
    EXPECT_EQ(r.status, RegionStatus::Invalid);
}

TEST(SkinMenu, EntriesSkipDefaultInAnyCase) {
    ProgramFolderFixture home;
    home.Write("skin/Default/x.tsk", "");
    home.Write("skin/beta/beta.tsk", "");
    home.Write("skin/alpha/a.tsk", "");
    home.Write("skin/alpha/b.tsk", "");
    EXPECT_EQ(SkinMenuEntries(home.Path("skin")), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(FirstSkinFile(home.Path("skin/alpha/")), home.Path("skin/alpha/a.tsk"));
    EXPECT_EQ(FirstSkinFile(home.Path("skin/none/")), QString());
}

// LoadSkin on the real window.
class LoadSkinTest : public ::testing::Test {
  protected:
    void SetUp() override { home.WriteIni(); }
    QString WriteSkin(const QString& name, const QByteArray& tsk) {
        return home.Write("skin/" + name + "/" + name + ".tsk", tsk);
    }
    ProgramFolderFixture home;
    FakePlayer player;
    FakeHost host;
};

TEST_F(LoadSkinTest, BoxSkinIsAPlainRectangleAndReadsNoRegion) {
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("box", "[Main]\nVer=4\nSize=200,100\nBox=1\nRGB=1,2,3\n"));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("|").toStdString();
    EXPECT_EQ(w.size(), QSize(200, 100));
    EXPECT_EQ(w.mask(), QRegion(0, 0, 200, 100));
    EXPECT_EQ(host.SkinName(), home.Path("skin/box/box.tsk"));
}

TEST_F(LoadSkinTest, MissingRegionFileShowsMessageAndKeepsTheOutline) {
    SkinnedMainWindow w(player, host);
    const std::vector<QRect> shape = {QRect(0, 0, 50, 20), QRect(10, 20, 30, 10)};
    WriteSkin("shaped", "[Main]\nVer=4\nSize=50,30\n");
    home.Write("skin/shaped/shaped.rgn", RegionBytes(32, 1, 2, 32, shape));
    w.LoadSkin(home.Path("skin/shaped/shaped.tsk"));
    EXPECT_TRUE(host.messages.isEmpty());
    const QRegion outline = QRegion(shape[0]) + QRegion(shape[1]);
    EXPECT_EQ(w.mask(), outline);

    w.LoadSkin(WriteSkin("nofile", "[Main]\nVer=4\nSize=80,40\n"));
    EXPECT_EQ(host.messages, QStringList{QString::fromUtf8("Skinの矩形データが見つかりません")});
    EXPECT_EQ(w.mask(), outline);

    // A bad region file keeps the outline too, without a message.
    WriteSkin("bad", "[Main]\nVer=4\nSize=80,40\n");
    home.Write("skin/bad/bad.rgn", RegionBytes(32, 1, 5000, 16 * 5000, shape));
    host.messages.clear();
    w.LoadSkin(home.Path("skin/bad/bad.tsk"));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(w.mask(), outline);
}

TEST_F(LoadSkinTest, StaircaseRegionShapesTheWindow) {
    std::vector<QRect> rows;
    for (int y = 0; y < 4001; ++y) rows.push_back(QRect(0, y, 1 + y % 97, 1));
    WriteSkin("stairs", "[Main]\nVer=4\nSize=100,4001\n");
    home.Write("skin/stairs/stairs.rgn", RegionBytes(32, 1, 4001, 16 * 4001, rows));
    SkinnedMainWindow w(player, host);
    w.LoadSkin(home.Path("skin/stairs/stairs.tsk"));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE((w.mask() ^ UnionOf(rows)).isEmpty());
    EXPECT_TRUE(w.mask().contains(QPoint(96, 96 + 97 * 40)));
    EXPECT_FALSE(w.mask().contains(QPoint(1, 97)));
}

// A skin made where names ignore letter case: every file is found, the
// exactly named one first.
TEST_F(LoadSkinTest, SkinFilesAreFoundInAnyLetterCase) {
    const std::vector<QRect> shape = {QRect(0, 0, 40, 10), QRect(5, 10, 30, 10)};
    const QString tsk =
        home.Write("skin/caps/CAPS.TSK", "[Main]\nVer=4\nSize=40,20\n[Button]\nButtonA=0,0\n");
    home.Write("skin/caps/CAPS.RGN", RegionBytes(32, 1, 2, 32, shape));
    home.WriteImage("skin/caps/Main_Back.bmp", QSize(40, 20), Qt::red);
    home.WriteImage("skin/caps/CMD_PLAY1.BMP", QSize(8, 8), Qt::green);
    home.WriteImage("skin/caps/MAIN_BAR.BMP", QSize(20, 3), Qt::yellow);
    home.WriteImage("skin/caps/main_bar.bmp", QSize(12, 3), Qt::blue);
    EXPECT_EQ(FirstSkinFile(home.Path("skin/caps/")), tsk);  // as the skin menu finds it
    SkinnedMainWindow w(player, host);
    w.LoadSkin(tsk);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("|").toStdString();
    EXPECT_EQ(w.mask(), UnionOf(shape));
    EXPECT_EQ(w.grab().toImage().pixelColor(30, 15), QColor(Qt::red));
    EXPECT_EQ(w.cmdPicture(0)->NormalPicture().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(w.Picture8().size(), QSize(12, 3));
}

TEST_F(LoadSkinTest, VersionThreeLoadsTheDefaultSkin) {
    WriteSkin("default", "[Main]\nVer=4\nSize=120,60\nBox=1\n");
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("old", "[Main]\nVer=3\nSize=300,200\nBox=1\n"));
    EXPECT_EQ(host.messages, QStringList{QString::fromUtf8(kSkinVersionMessage)});
    EXPECT_EQ(w.size(), QSize(120, 60));
    EXPECT_EQ(host.SkinName(), home.Path("skin/default/default.tsk"));
}

TEST_F(LoadSkinTest, PlacesLabelsButtonsAndPictures) {
    const QString tsk = WriteSkin(
        "full",
        "[Main]\nVer=4\nSize=200,120\nBox=1\n[Label]\nLabelA=5,6,100,14,9,10,20,30\n"
        "LabelC=-1,5,5,40,12,9,255,0,0\n[Button]\nButtonA=10,90\n[Command]\nCommandG=180,2\n"
        "[Disp]\nDispB=100,20\nDispC=5,70,50,4,1,1,1\nDispD=190,10,4,40,0,0,0\n");
    home.WriteImage("skin/full/cmd_play1.bmp", QSize(20, 12), Qt::red);
    home.WriteImage("skin/full/cmd_play2.bmp", QSize(20, 12), Qt::blue);
    home.WriteImage("skin/full/main_bar.bmp", QSize(120, 5), Qt::green);
    home.WriteImage("skin/full/main_vol.bmp", QSize(4, 30), Qt::yellow);
    host.timers[2] = true;
    SkinnedMainWindow w(player, host);
    w.LoadSkin(tsk);
    EXPECT_TRUE(w.mainLabel(0)->isVisibleTo(&w));
    EXPECT_EQ(w.mainLabel(0)->geometry(), QRect(5, 6, 100, 14));
    EXPECT_EQ(w.mainLabel(0)->palette().color(QPalette::WindowText), QColor(10, 20, 30));
    EXPECT_FALSE(w.mainLabel(2)->isVisibleTo(&w));
    EXPECT_EQ(w.mainLabel(2)->pos(), QPoint(-1, 5));
    EXPECT_TRUE(w.cmdPicture(0)->isVisibleTo(&w));
    EXPECT_EQ(w.cmdPicture(0)->geometry(), QRect(10, 90, 20, 12));
    EXPECT_FALSE(w.cmdPicture(1)->isVisibleTo(&w));
    EXPECT_TRUE(w.taskPicture(6)->isVisibleTo(&w));
    EXPECT_FALSE(w.taskPicture(0)->isVisibleTo(&w));
    // The display is shown, but its timer stays off while stopped.
    EXPECT_TRUE(w.Picture1()->isVisibleTo(&w));
    EXPECT_EQ(w.Picture1()->geometry(), QRect(100, 20, 85, 30));
    EXPECT_FALSE(host.TimerActive(2));
    EXPECT_TRUE(host.enabled[OptionControl::Check2]);
    // The bars take the size of their fill pictures.
    EXPECT_EQ(w.Picture6()->geometry(), QRect(5, 70, 120, 5));
    EXPECT_EQ(w.Picture10()->geometry(), QRect(190, 10, 4, 30));
    // No lyrics panel: lyrics go to the window, whose options are enabled.
    EXPECT_FALSE(w.LyricsPicture()->isVisibleTo(&w));
    EXPECT_TRUE(host.LyricsInWindow());
    EXPECT_TRUE(host.enabled[OptionControl::Check11]);
    EXPECT_TRUE(host.log.contains("ArrangeLyrics 1"));
}

// The art rectangle: the art fitted into it with its aspect kept and
// centred; hidden without art or without the key.
TEST_F(LoadSkinTest, ArtRectangleShowsTheArtFitted) {
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("art", "[Main]\nVer=4\nSize=200,120\nBox=1\n[Disp]\nDispE=120,10,60,40\n"));
    EXPECT_EQ(w.ArtPicture()->geometry(), QRect(120, 10, 60, 40));
    EXPECT_FALSE(w.ArtPicture()->isVisibleTo(&w));
    QImage tall(30, 60, QImage::Format_RGB32);
    tall.fill(Qt::red);
    w.ShowArt(tall);
    EXPECT_TRUE(w.ArtPicture()->isVisibleTo(&w));
    EXPECT_EQ(w.ArtPicture()->ArtRect(), QRect(20, 0, 20, 40));
    const QImage shot = w.ArtPicture()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(30, 20), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(5, 20), QColor(Qt::red));  // beside it: the window
    w.ShowArt(QImage());
    EXPECT_FALSE(w.ArtPicture()->isVisibleTo(&w));
    // A skin without the key shows none, whatever art there is.
    w.ShowArt(tall);
    w.LoadSkin(WriteSkin("plain", "[Main]\nVer=4\nSize=200,120\nBox=1\n"));
    EXPECT_FALSE(w.ArtPicture()->isVisibleTo(&w));
    w.ShowArt(tall);
    EXPECT_FALSE(w.ArtPicture()->isVisibleTo(&w));
}

TEST_F(LoadSkinTest, PlayingKeepsTheDisplayTimerAndSkinWithoutDisplayStopsIt) {
    player.playState = 1;
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("vis", "[Main]\nVer=4\nBox=1\n[Disp]\nDispB=0,0\n"));
    EXPECT_TRUE(host.TimerActive(2));
    w.LoadSkin(WriteSkin("novis", "[Main]\nVer=4\nBox=1\n"));
    EXPECT_FALSE(host.TimerActive(2));
    EXPECT_FALSE(w.Picture1()->isVisibleTo(&w));
    EXPECT_FALSE(host.enabled[OptionControl::Check2]);
}

TEST_F(LoadSkinTest, LyricsPanelTakesTheLyricsFromTheWindow) {
    QWidget* lyrics = host.AddWindow(SecondaryWindow::Lyrics, "lyrics");
    lyrics->show();
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("lyr",
                         "[Main]\nVer=4\nBox=1\n[Label]\nLyrics=4,50,100,30,10,1,2,3,4,5,6\n"
                         "Lyrics2=200,201,202\n"));
    EXPECT_TRUE(w.LyricsPicture()->isVisibleTo(&w));
    EXPECT_EQ(w.LyricsPicture()->geometry(), QRect(4, 50, 100, 30));
    EXPECT_FALSE(lyrics->isVisible());
    EXPECT_FALSE(host.LyricsInWindow());
    EXPECT_EQ(host.lyricsColour[3], QColor(1, 2, 3));
    EXPECT_EQ(host.lyricsColour[4], QColor(4, 5, 6));
    for (auto c : {OptionControl::LineOption1, OptionControl::LineOption3,
                   OptionControl::LineOption5, OptionControl::Check11})
        EXPECT_FALSE(host.enabled[c]);
}

TEST_F(LoadSkinTest, PanelModeFollowsTheSkinsPanel) {
    host.checked[OptionControl::Check7] = true;
    SkinnedMainWindow w(player, host);
    const QByteArray buttons = "[Button]\nButtonA=10,10\n";
    w.LoadSkin(WriteSkin("panel", "[Main]\nVer=4\nBox=1\n" + buttons + "[Disp]\nDispA=10,10\n"));
    EXPECT_FALSE(w.cmdPicture(0)->isVisibleTo(&w));
    EXPECT_TRUE(w.Picture5()->isVisibleTo(&w));
    EXPECT_TRUE(w.MenuMain(1)->isEnabled());

    // Without DispA the mode is switched off and greyed out.
    w.LoadSkin(WriteSkin("nopanel", "[Main]\nVer=4\nBox=1\n" + buttons));
    EXPECT_FALSE(w.Picture5()->isVisibleTo(&w));
    EXPECT_FALSE(host.checked[OptionControl::Check7]);
    EXPECT_FALSE(host.enabled[OptionControl::Check7]);
    EXPECT_FALSE(w.MenuMain(1)->isEnabled());
}

TEST_F(LoadSkinTest, HugeSizesStayBounded) {
    SkinnedMainWindow w(player, host);
    w.LoadSkin(WriteSkin("huge",
                         "[Main]\nVer=4\nSize=999999,999999\nBox=1\n[Label]\n"
                         "LabelA=0,0,999999999,999999999,9999,0,0,0\n"
                         "[Disp]\nDispC=0,0,999999,999999,0,0,0\nDispB=-99999999,5\n"));
    EXPECT_LE(w.width(), 4096);
    EXPECT_LE(w.height(), 4096);
    EXPECT_LE(w.Picture6()->width(), 4096);
    EXPECT_LE(w.mainLabel(0)->height(), 4096);
    EXPECT_FALSE(w.Picture1()->isVisibleTo(&w));
    w.ShowTime(10);  // draws the bar without trouble
}

TEST_F(LoadSkinTest, MissingBitmapKeepsThePreviousPicture) {
    WriteSkin("a", "[Main]\nVer=4\nBox=1\n[Button]\nButtonA=0,0\n");
    home.WriteImage("skin/a/cmd_play1.bmp", QSize(16, 16), Qt::red);
    SkinnedMainWindow w(player, host);
    w.LoadSkin(home.Path("skin/a/a.tsk"));
    w.LoadSkin(WriteSkin("b", "[Main]\nVer=4\nBox=1\n[Button]\nButtonA=5,5\n"));
    EXPECT_EQ(w.cmdPicture(0)->NormalPicture().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(w.cmdPicture(0)->geometry(), QRect(5, 5, 16, 16));
}

TEST_F(LoadSkinTest, SkinMenuListsSkinsAndLoadsTheChosenOne) {
    WriteSkin("default", "[Main]\nVer=4\nSize=100,50\nBox=1\n");
    WriteSkin("zeta", "[Main]\nVer=4\nSize=150,60\nBox=1\n");
    SkinnedMainWindow w(player, host);
    w.BuildSkinMenu();
    ASSERT_EQ(w.SkinNameCount(), 2);
    EXPECT_EQ(w.SkinNameItem(0)->text(), "Default");
    EXPECT_EQ(w.SkinNameItem(1)->text(), "zeta");
    w.SkinNameItem(1)->trigger();
    EXPECT_EQ(w.size(), QSize(150, 60));
    EXPECT_TRUE(w.isVisible());
    w.SkinNameItem(0)->trigger();
    EXPECT_EQ(w.size(), QSize(100, 50));
}

// On the very first run (no settings file yet) start-up takes the default
// skin, but a skin chosen from the menu is the one loaded.
TEST(SkinMenuFirstRun, ChosenSkinIsHonoured) {
    ProgramFolderFixture home;
    home.Write("skin/default/default.tsk", "[Main]\nVer=4\nSize=100,50\nBox=1\n");
    const QString zeta = home.Write("skin/zeta/zeta.tsk", "[Main]\nVer=4\nSize=150,60\nBox=1\n");
    FakePlayer player;
    FakeHost host;
    SkinnedMainWindow w(player, host);
    w.LoadSkin(zeta);
    EXPECT_EQ(w.size(), QSize(100, 50));
    w.BuildSkinMenu();
    ASSERT_EQ(w.SkinNameCount(), 2);
    w.SkinNameItem(1)->trigger();
    EXPECT_EQ(w.size(), QSize(150, 60));
    EXPECT_EQ(host.SkinName(), zeta);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(SkinFont, KeepsThePixelSizeAtAnyDensity) {
    const QFont base("Sans");
    EXPECT_DOUBLE_EQ(SkinFont(9, base, 96).pointSizeF(), 9.0);
    EXPECT_DOUBLE_EQ(SkinFont(9, base, 192).pointSizeF(), 4.5);
    EXPECT_DOUBLE_EQ(SkinFont(0, base, 96).pointSizeF(), base.pointSizeF());
}

TEST(ShippedSkins, EveryNamedFileExistsAndLoadsCleanly) {
    const QString root = QString(QUORVEX_TEST_SOURCE_DIR) + "/skin/";
    for (const QString& name : {QString("default"), QString("slate")}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = root + name + "/";
        const SkinLayout s = ReadSkinFile(folder + name + ".tsk");
        EXPECT_GE(s.version, 4);
        QStringList files = {"main_back.bmp", "main_bar.bmp", "main_vol.bmp"};
        if (s.panel.used()) files << "main_panel.bmp";
        for (int i = 0; i < 7; ++i)
            for (const char* n : {"1.bmp", "2.bmp"}) {
                files << QString("cmd_") + kTransportButtonNames[i] + n;
                files << QString("btn_") + kWindowButtonNames[i] + n;
            }
        for (const QString& f : files) EXPECT_FALSE(QImage(folder + f).isNull()) << f.toStdString();
        EXPECT_EQ(QImage(folder + "main_back.bmp").size(), QSize(s.width, s.height));
        if (!s.box) {
            const RegionResult r = ReadRegionFile(RegionFileFor(folder, name + ".tsk"));
            ASSERT_EQ(r.status, RegionStatus::Ok);
            EXPECT_EQ(r.region.boundingRect(), QRect(0, 0, s.width, s.height));
        }
    }
}

}  // namespace
}  // namespace quorvex::mainwindow
