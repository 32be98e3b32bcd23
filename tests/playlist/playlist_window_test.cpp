// The playlist window: views and menu rules, drops, keys, closing, the
// folder browser and the CD browser over a generated disc image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include "fake_player.h"
#include "playlist/folder_browser.h"
#include "playlist/playlist_window.h"
#include "playlist/track_advance.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "playlist_window_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lists.setPort(player.port());
        curDir = dir.path();
        shown = true;
        WindowPort wp(player.shared);
        wp.KeyDown = [this](int key, Qt::KeyboardModifiers) { keys << key; };
        wp.KeyUp = [this] { ++keyUps; };
        wp.programFolder = dir.path();
        CdPort cd = DefaultCdPort();
        cd.drives = [] { return std::vector<std::string>{"/dev/sr9"}; };
        window = std::make_unique<PlaylistWindow>(lists, wp, cd);
        window->ShowCurrentList();
    }
    QString touch(const QString& rel, const QByteArray& bytes = "x") {
        const QString p = dir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    // visible/enabled of the list and folder menus, as a string of flags.
    QString menus() const {
        QString s;
        for (QAction* a : {window->menuClear, window->menuDelete, window->menuNone0,
                           window->menuUpDn[0], window->menuUpDn[1], window->menuSave,
                           window->menuLoad1, window->menuNone1, window->menuNone2,
                           window->menuLoad2}) {
            s += !a->isVisible() ? '-' : (a->isEnabled() ? 'E' : 'd');
        }
        return s;
    }

    QTemporaryDir dir;
    testing::FakePlayer player;
    Playlists lists;
    QString& cdDrive = player.shared.CdDriveLetter;
    QString& curDir = player.shared.CurDir;
    bool& shown = player.shared.ListWindowShown;
    bool& closing = player.shared.AppClosing;
    QList<int> keys;
    int keyUps = 0;
    std::unique_ptr<PlaylistWindow> window;
};

TEST_F(WindowTest, ViewsAndMenuRules) {
    lists.AddRow("/a.mp3", 1);
    lists.AddRow("/b.mp3", 1);
    lists.AddRow("/c.mp3", 2);
    struct Step {
        int button;
        const char* menus;  // clear delete sort up down save load1 | add-all add-sel load2
        bool cd;
    };
    const Step steps[] = {
        {1, "ddddddd---", false}, {2, "EdEddEd---", false}, {3, "EddddEd---", false},
        {4, "---------d", true},  {5, "-------ddd", false}, {2, "EdEddEd---", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        player.PlayFromCdList = !s.cd;
        window->SwitchView(s.button);
        EXPECT_EQ(menus(), QString(s.menus));
        EXPECT_EQ(player.PlayFromCdList, s.cd);
        EXPECT_TRUE(window->toolButton[static_cast<size_t>(s.button - 1)]->isChecked());
        if (s.button <= 3) {
            EXPECT_EQ(player.CurrentListNo, s.button - 1);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(window->PlayView(i)->isVisibleTo(window.get()), i == s.button - 1);
            }
        }
    }
    // A pressed row enables the row commands; delete and clear take them back.
    window->listPressed();
    EXPECT_EQ(menus(), QString("EEEEEEE---"));
    lists.list(1).selectOnly({0});
    window->doDelete();
    EXPECT_EQ(menus(), QString("EddddEd---"));
    window->doClear();
    EXPECT_EQ(menus(), QString("ddddddd---"));
    EXPECT_EQ(player.ListPos[1], -1);
}

TEST_F(WindowTest, RowGesturesAndLayout) {
    lists.AddRow("/b.mp3", 0);
    lists.AddRow("/A.mp3", 0);
    ListView* v = window->PlayView(0);
    emit v->header()->sectionClicked(kColPath);
    EXPECT_EQ(lists.list(0).path(0), "/A.mp3");  // letter case ignored
    EXPECT_FALSE(player.ListChanged);
    emit v->doubleClicked(v->model()->index(1, 0));
    EXPECT_EQ(player.played, QStringList({"/b.mp3"}));
    EXPECT_EQ(player.TrackFromList, 1);
    EXPECT_EQ(window->minimumSize(), QSize(280, 333));  // 4200 x 5000 twips
    EXPECT_EQ(window->windowTitle(), "PlayList");
}

TEST_F(WindowTest, LongAddsLetEventsRun) {
    for (int i = 0; i < 100; ++i) touch(QString("many/%1.mp3").arg(i, 3, 10, QChar('0')));
    int rowsWhenEventsRan = -1;
    QTimer::singleShot(0, [&] { rowsWhenEventsRan = lists.rowCount(0); });
    window->dropOnList(0, {dir.path() + "/many"});
    EXPECT_EQ(lists.rowCount(0), 100);
    EXPECT_GT(rowsWhenEventsRan, 0);
    EXPECT_LT(rowsWhenEventsRan, 100);
    EXPECT_FALSE(window->statusBar()->isVisible());
}

// The list file read at start-up shows progress like any long add, and
// leaves no busy bar behind (its animation costs CPU while shown).
TEST_F(WindowTest, BusyBarGoesAwayAfterTheStartUpRead) {
    window->show();
    QByteArray file = "#ListB\r\n";
    for (int i = 0; i < 40; ++i) file += "/m/" + QByteArray::number(i) + ".mp3\r\n";
    bool shownWhileReading = false;
    QTimer::singleShot(0, [&] { shownWhileReading = window->statusBar()->isVisible(); });
    ASSERT_TRUE(lists.ReadListFile(touch("Quorvex.m3u", file)));
    EXPECT_EQ(lists.rowCount(1), 40);
    EXPECT_TRUE(shownWhileReading);
    EXPECT_FALSE(window->statusBar()->isVisible());
}

TEST_F(WindowTest, SortMenuItemsByMode) {
    auto visible = [&] {
        QString s;
        for (QAction* a : window->menuSort) s += a->isVisible() ? '1' : '0';
        return s;
    };
    window->ShowCurrentList();
    EXPECT_EQ(visible(), "000111");
    lists.rowBuilder().setOptions([] { return RowOptions{true, false, {}}; });
    window->ShowCurrentList();
    EXPECT_EQ(visible(), "111011");
}

TEST_F(WindowTest, ClosingOnlyHidesAndRowsSurvive) {
    lists.AddRow("/a.mp3", 0);
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(shown);
    window->show();
    EXPECT_EQ(window->PlayView(0)->model()->rowCount(), 1);
    EXPECT_EQ(window->PlayView(0)->model()->index(0, kColPath).data().toString(), "/a.mp3");
    closing = true;
    EXPECT_TRUE(window->close());
}

TEST_F(WindowTest, KeysGoToTheMainWindowOnce) {
    window->show();
    lists.AddRow("/a.mp3", 0);
    QWidget* view = window->PlayView(0);
    QTest::keyPress(view, Qt::Key_Space);
    QTest::keyRelease(view, Qt::Key_Space);
    QTest::keyClick(window->folderBrowser()->File1, Qt::Key_Z);
    EXPECT_EQ(keys, QList<int>({Qt::Key_Space, Qt::Key_Z}));
    EXPECT_EQ(keyUps, 2);
}

// On a list: Enter plays the current row, Delete deletes the selected rows,
// a double click plays; the main window still gets every key (Alt+arrows
// included); a right click opens the list menu's items with their rules.
TEST_F(WindowTest, ListKeysDoubleClickAndPopUpMenu) {
    window->show();
    for (const char* f : {"/a.mp3", "/b.mp3", "/c.mp3"}) lists.AddRow(f, 0);
    ListView* view = window->PlayView(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);  // nothing selected yet: nothing goes
    EXPECT_EQ(lists.rowCount(0), 3);

    view->setCurrentIndex(view->model()->index(1, 0));
    EXPECT_TRUE(window->menuDelete->isEnabled());  // a row reached by the keys counts
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(player.played, QStringList{"/b.mp3"});
    EXPECT_EQ(player.ListPos[0], 1);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(player.played, (QStringList{"/b.mp3", "/b.mp3"}));

    keys.clear();
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Alt, Qt::Key_Left, Qt::Key_Alt, Qt::Key_Right}));

    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(lists.rowCount(0), 2);
    EXPECT_EQ(lists.list(0).path(1), "/c.mp3");
    EXPECT_FALSE(window->menuDelete->isEnabled());

    const QRect row0 = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row0.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row0.center());
    EXPECT_EQ(player.played.last(), "/a.mp3");

    QMenu* menu = window->listContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row0.center());
    QContextMenuEvent context(QContextMenuEvent::Mouse, row0.center(),
                              view->viewport()->mapToGlobal(row0.center()));
    QApplication::sendEvent(view->viewport(), &context);
    EXPECT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << a->text() + (a->isEnabled() ? "+" : "-");
    }
    EXPECT_EQ(items, QStringList({QString::fromUtf8("初期化+"), QString::fromUtf8("削除+"),
                                  QString::fromUtf8("並替+"), QString::fromUtf8("▲+"),
                                  QString::fromUtf8("▼+"), QString::fromUtf8("保存+"),
                                  QString::fromUtf8("読込+")}));
    menu->hide();
    menu->actions()[0]->trigger();  // 初期化: the shared actions follow the rules
    EXPECT_EQ(lists.rowCount(0), 0);
    for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// In the tag layout the time column shows the longest times whole (in the
// playing row's bold too), however narrow it was stored; a wider stored
// column keeps its width.
TEST_F(WindowTest, TimeColumnFitsTheLongestTime) {
    ListView* v = window->PlayView(0);
    const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    for (int stored : {40, 20, 300}) {
        SCOPED_TRACE(stored);
        window->ApplyColumnWidths({{{162, 113, 162, stored, 300}, {162, 113, 162, stored, 300},
                                    {162, 113, 162, stored, 300}}},
                                  false);
        const int width = v->header()->sectionSize(kColTime);
        QFont bold = v->font();  // the playing row
        bold.setBold(true);
        for (const QFont& f : {v->font(), bold}) {
            for (const QString t : {"00:00", "100:00", "101:07"}) {
                EXPECT_EQ(QFontMetrics(f).elidedText(t, Qt::ElideRight, width - 2 * margin), t);
            }
        }
        if (stored == 300) {
            EXPECT_EQ(width, 300);
        }
    }
}

// A drag that enters and drops, as the desktop's drag-and-drop delivers it.
void Drop(QWidget* target, QPoint at, QMimeData& mime) {
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(WindowTest, DropOnListViewAndToolbar) {
    window->show();
    const QString a = touch("m/a.mp3");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a)});
    QWidget* viewport = window->PlayView(0)->viewport();
    Drop(viewport, QPoint(5, 5), mime);
    EXPECT_EQ(lists.rowCount(0), 1);
    EXPECT_TRUE(player.ListChanged);
    EXPECT_TRUE(window->menuClear->isEnabled());

    // Toolbar: the button under the drop point picks the list; 4 and 5 ignore it.
    for (int b = 0; b < 5; ++b) {
        QWidget* button = window->Toolbar1->widgetForAction(window->toolButton[static_cast<size_t>(b)]);
        ASSERT_NE(button, nullptr);
        Drop(button, QPoint(button->width() / 2, 3), mime);
    }
    EXPECT_EQ(lists.rowCount(0), 2);
    EXPECT_EQ(lists.rowCount(1), 1);
    EXPECT_EQ(lists.rowCount(2), 1);
}

TEST_F(WindowTest, FolderBrowserListsPatternAndAdds) {
    touch("f/b.mp3");
    touch("f/A.MP3");
    touch("f/song.mid");
    touch("f/xmid");  // the pattern's "*mid" has no dot
    touch("f/list.m3u", "/abs/from/list.mp3\r\n");
    touch("f/notes.txt");
    touch("f/sub/deep.mp3");
    FolderBrowser* fb = window->folderBrowser();
    ASSERT_TRUE(fb->SetFolder(dir.path() + "/f"));
    EXPECT_EQ(curDir, dir.path() + "/f");
    EXPECT_EQ(fb->entries(), QStringList({"A.MP3", "b.mp3", "list.m3u", "song.mid", "xmid"}));
    window->SwitchView(5);
    EXPECT_EQ(menus(), QString("-------Edd"));
    window->doAdd(true, 2);
    EXPECT_EQ(lists.rowCount(2), 5);
    EXPECT_EQ(lists.list(2).path(2), "/abs/from/list.mp3");

    // A double click on a playlist file does nothing; on a track it plays.
    emit fb->fileActivated("list.m3u");
    EXPECT_TRUE(player.played.isEmpty());
    player.PlayMode = 1;
    emit fb->fileActivated("b.mp3");
    EXPECT_EQ(player.played, QStringList({dir.path() + "/f/b.mp3"}));
    EXPECT_EQ(player.TrackFromList, -1);
    EXPECT_FALSE(fb->SetFolder(dir.path() + "/missing"));
    EXPECT_EQ(fb->folder(), dir.path() + "/f");
}

TEST_F(WindowTest, CdBrowserOverADiscImage) {
    // Two audio tracks of 100 and 113 sectors.
    QByteArray bin(213 * 2352, '\0');
    for (int i = 0; i < bin.size(); ++i) bin[i] = static_cast<char>((i * 7) & 0x7f);
    touch("disc.bin", bin);
    const QString cue = touch("disc.cue",
                              "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 01 00:01:25\n");
    CdBrowser* cd = window->cdBrowser();
    cd->FillDrives(cue);
    ASSERT_EQ(cd->Combo1->count(), 2);
    EXPECT_EQ(cd->Combo1->itemText(0), "- ( /dev/sr9 ) -");
    EXPECT_EQ(cd->Combo1->currentText(), "- ( " + cue + " ) -");
    cd->Command1->click();  // REFRESH
    EXPECT_EQ(cdDrive, cue);
    ASSERT_EQ(cd->trackCount(), 2);
    EXPECT_EQ(cd->File2->item(1)->text(), "Track02.cda");

    window->SwitchView(4);
    emit cd->trackActivated(0);
    EXPECT_EQ(player.played.last(), cue + "/Track01.cda");
    EXPECT_EQ(player.ListPos[3], 0);
    NextTrack(lists);  // the CD view walks the track list
    EXPECT_EQ(player.played.last(), cue + "/Track02.cda");

    // A drive without a disc lists nothing; eject on an image is harmless.
    cd->Combo1->setCurrentIndex(0);
    cd->ChooseDrive();
    EXPECT_EQ(cd->trackCount(), 0);
    cd->Combo1->setCurrentIndex(1);
    cd->ChooseDrive();
    player.FileType = 20;
    player.PlayState = 1;
    window->doEject();
    EXPECT_EQ(player.log.last(), "stop");
    EXPECT_EQ(cd->trackCount(), 0);
}

}  // namespace
}  // namespace quorvex::playlist

namespace quorvex::playlist {
namespace {

// The folder tree follows folders made, renamed and removed while it is
// shown, in a folder it shows open; the file list follows its folder.
TEST(FolderBrowserWatch, TreeFollowsFoldersMadeRenamedAndRemoved) {
    static int argc = 1;
    static char name[] = "playlist_window_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("album"));
    FolderBrowser fb;
    fb.resize(300, 400);
    fb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fb));
    ASSERT_TRUE(fb.SetFolder(dir.path()));
    auto* model = static_cast<QFileSystemModel*>(fb.Dir1->model());
    auto children = [&] {
        QStringList names;
        const QModelIndex at = model->index(dir.path());
        for (int r = 0; r < model->rowCount(at); ++r)
            names << model->index(r, 0, at).data().toString();
        names.sort();
        return names;
    };
    auto becomes = [&](const QStringList& want) {
        for (int i = 0; i < 150 && children() != want; ++i) QTest::qWait(20);
        return children();
    };
    ASSERT_EQ(becomes({"album"}), QStringList({"album"}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("new album"));
    EXPECT_EQ(becomes({"album", "new album"}), QStringList({"album", "new album"}));
    ASSERT_TRUE(QDir(dir.path()).rename("new album", "renamed"));
    EXPECT_EQ(becomes({"album", "renamed"}), QStringList({"album", "renamed"}));
    ASSERT_TRUE(QDir(dir.path()).rmdir("album"));
    EXPECT_EQ(becomes({"renamed"}), QStringList({"renamed"}));
    // A new track in the folder shown joins its file list.
    QFile track(dir.path() + "/song.mp3");
    ASSERT_TRUE(track.open(QIODevice::WriteOnly));
    track.close();
    for (int i = 0; i < 150 && fb.entries().isEmpty(); ++i) QTest::qWait(20);
    EXPECT_EQ(fb.entries(), QStringList{"song.mp3"});
}

}  // namespace
}  // namespace quorvex::playlist

namespace quorvex::playlist {
namespace {

// Selected rows dragged within a list stand where they are dropped and the
// list counts as changed; a drag from another list's view moves nothing.
// A row whose tag has no title shows its file name.
TEST_F(WindowTest, RowsDraggedToANewPlaceAndUntitledRowsShowTheirName) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) lists.AddRow("/m/" + QString(n), 0);
    player.ListChanged = false;
    ListView* view = window->PlayView(0);
    PlaylistModel& m = lists.list(0);
    auto order = [&] {
        QStringList names;
        for (int i = 0; i < m.count(); ++i) names << QFileInfo(m.path(i)).fileName();
        return names.join(',');
    };
    m.selectOnly({0, 1});
    m.announceSelection();
    std::unique_ptr<QMimeData> mime(view->RowsDragData());
    const QRect row3 = view->visualRect(m.index(3, 0));
    auto drop = [&](QMimeData* data, QPoint at) {
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent e(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    drop(mime.get(), QPoint(row3.x() + 5, row3.top() + 1));  // upper half of d: before it
    EXPECT_EQ(order(), "c.mp3,a.mp3,b.mp3,d.mp3");
    EXPECT_TRUE(player.ListChanged);
    EXPECT_TRUE(m.isSelected(1) && m.isSelected(2) && !m.isSelected(0));

    player.ListChanged = false;
    std::unique_ptr<QMimeData> other(window->PlayView(1)->RowsDragData());
    drop(other.get(), QPoint(row3.x() + 5, row3.top() + 1));
    EXPECT_EQ(order(), "c.mp3,a.mp3,b.mp3,d.mp3");
    drop(mime.get(), QPoint(row3.x() + 5, row3.bottom() + 40));  // below the rows: the end
    EXPECT_EQ(order(), "c.mp3,d.mp3,a.mp3,b.mp3");
    EXPECT_TRUE(player.ListChanged);

    PlaylistRow untitled;
    untitled.cells[kColPath] = "/m/untagged song.mp3";
    untitled.cells[kColTitle] = QString::fromUtf8(kNoTitle);
    m.appendRow(untitled);
    EXPECT_EQ(m.index(m.count() - 1, kColTitle).data().toString(), "untagged song.mp3");
    EXPECT_EQ(m.cell(m.count() - 1, kColTitle), QString::fromUtf8(kNoTitle));
}

}  // namespace
}  // namespace quorvex::playlist

namespace quorvex::playlist {
namespace {

TEST_F(WindowTest, ToolbarButtonsHaveJapaneseTips) {
    for (int b = 0; b < 5; ++b) {
        const QString tip = window->toolButton[static_cast<size_t>(b)]->toolTip();
        EXPECT_FALSE(tip.isEmpty()) << b;
        EXPECT_NE(tip, window->toolButton[static_cast<size_t>(b)]->text()) << b;
    }
    EXPECT_EQ(window->toolButton[4]->toolTip(), QString::fromUtf8("フォルダから追加"));
}

}  // namespace
}  // namespace quorvex::playlist
