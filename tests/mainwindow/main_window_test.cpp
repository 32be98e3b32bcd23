// The real window under QTest: buttons, the control panel, visualization
// and label clicks, dragging, hot keys and menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "fakes.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/canvas_widget.h"

namespace quorvex::mainwindow {
namespace {

using testing::FakeHost;
using testing::FakePlayer;
using testing::ProgramFolderFixture;

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home.WriteIni();
        QByteArray tsk = "[Main]\nVer=4\nSize=300,120\nBox=1\n[Label]\n";
        for (int i = 0; i < 9; ++i)
            tsk += "Label" + QByteArray(1, char('A' + i)) + "=" + QByteArray::number(5 + 30 * i) +
                   ",5,28,12,8,255,255,255\n";
        tsk += "[Button]\n";
        for (int i = 0; i < 7; ++i)
            tsk += "Button" + QByteArray(1, char('A' + i)) + "=" + QByteArray::number(10 + 25 * i) +
                   ",90\n";
        tsk += "[Command]\n";
        for (int i = 0; i < 7; ++i)
            tsk += "Command" + QByteArray(1, char('A' + i)) + "=" +
                   QByteArray::number(10 + 15 * i) + ",30\n";
        tsk += "[Disp]\nDispA=10,90\nDispB=200,30\nDispC=10,70,200,4,0,0,0\n";
        home.Write("skin/t/t.tsk", tsk);
        for (const char* n : kTransportButtonNames) {
            home.WriteImage(QString("skin/t/cmd_%1%2.bmp").arg(n).arg(1), QSize(20, 16), Qt::red);
            home.WriteImage(QString("skin/t/cmd_%1%2.bmp").arg(n).arg(2), QSize(20, 16), Qt::blue);
        }
        for (const char* n : kWindowButtonNames) {
            home.WriteImage(QString("skin/t/btn_%1%2.bmp").arg(n).arg(1), QSize(12, 12), Qt::gray);
            home.WriteImage(QString("skin/t/btn_%1%2.bmp").arg(n).arg(2), QSize(12, 12), Qt::white);
        }
        home.WriteImage("skin/t/main_panel.bmp", QSize(170, 16), Qt::darkGreen);
        home.WriteImage("skin/t/main_bar.bmp", QSize(200, 4), Qt::green);
        window = std::make_unique<SkinnedMainWindow>(player, host);
        window->LoadSkin(home.Path("skin/t/t.tsk"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        player.log.clear();
        host.log.clear();
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    SkinButton* Cmd(int i) { return window->cmdPicture(i); }
    QColor PixelOf(QWidget* w) { return w->grab().toImage().pixelColor(2, 2); }
    void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = QPoint(3, 3)) {
        QTest::mouseClick(w, b, {}, at);
    }
    void Drag(QWidget* w, Qt::MouseButton b, QPoint from, QPoint to) {
        QTest::mousePress(w, b, {}, from);
        QTest::mouseRelease(w, b, {}, to);
    }

    ProgramFolderFixture home;
    FakePlayer player;
    FakeHost host;
    std::unique_ptr<SkinnedMainWindow> window;
};

TEST_F(MainWindowTest, PressShowsThePressedPictureAndReleaseInsidePlays) {
    QTest::mousePress(Cmd(0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Cmd(0)->IsDown());
    EXPECT_EQ(PixelOf(Cmd(0)), QColor(Qt::blue));
    QTest::mouseRelease(Cmd(0), Qt::LeftButton, {}, QPoint(19, 15));
    EXPECT_FALSE(Cmd(0)->IsDown());
    EXPECT_EQ(PixelOf(Cmd(0)), QColor(Qt::red));
    EXPECT_EQ(player.log, (QStringList{"TrackFromList=1", "PlayTrack"}));
    EXPECT_FALSE(window->ButtonBusy());
}

TEST_F(MainWindowTest, ReleaseOutsideRestoresThePictureAndStartsNothing) {
    for (QPoint out : {QPoint(20, 5), QPoint(5, 16), QPoint(-1, 5), QPoint(5, -1)}) {
        QTest::mousePress(Cmd(0), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(PixelOf(Cmd(0)), QColor(Qt::blue));
        QTest::mouseRelease(Cmd(0), Qt::LeftButton, {}, out);
        EXPECT_EQ(PixelOf(Cmd(0)), QColor(Qt::red));
    }
    EXPECT_TRUE(player.log.isEmpty()) << player.log.join(",").toStdString();
}

TEST_F(MainWindowTest, PlayButtonStopsWhenPlayingOrPausedAndResetsTheSpeed) {
    player.playState = 2;
    player.pitchMode = 3;
    Click(Cmd(0));
    EXPECT_EQ(player.log,
              (QStringList{"StopTrack", "SetStepPitch 1,5", "PitchMode=0", "TrackFromList=0"}));
    player.log.clear();
    player.playState = 1;
    player.pitchMode = 1;
    Click(Cmd(0));
    EXPECT_EQ(player.log,
              (QStringList{"StopTrack", "SetPitch 100", "PitchMode=0", "TrackFromList=0"}));
}

TEST_F(MainWindowTest, TransportButtonActions) {
    struct Case {
        int button;
        int16_t state;
        QStringList log;
    } cases[] = {
        {1, 1, {"TogglePause"}},
        {1, 2, {"TogglePause"}},
        {1, 0, {}},
        {2, 1, {"TrackFromList=2", "PreviousTrack"}},
        {3, 0, {"TrackFromList=1", "NextTrack"}},
        {4, 1, {"ToggleLowPitch"}},
        {5, 1, {"ToggleHighPitch"}},
        {6, 1, {"ToggleDoubleSpeed"}},
    };
    for (const Case& c : cases) {
        player.log.clear();
        player.playState = c.state;
        Click(Cmd(c.button));
        EXPECT_EQ(player.log, c.log) << c.button;
    }
}

TEST_F(MainWindowTest, BusyOrConverterIgnoresTransportButtons) {
    window->SetButtonBusy(true);
    QTest::mousePress(Cmd(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Cmd(3)->IsDown());
    QTest::mouseRelease(Cmd(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(player.log.isEmpty());

    // While the converter works a release restores and clears the lock.
    player.playState = 6;
    Click(Cmd(3));
    EXPECT_FALSE(window->ButtonBusy());
    EXPECT_TRUE(player.log.isEmpty());
    window->SetButtonBusy(false);
    QTest::mousePress(Cmd(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Cmd(3)->IsDown());
    QTest::mouseRelease(Cmd(3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Cmd(3)->IsDown());
    EXPECT_TRUE(player.log.isEmpty());
}

TEST_F(MainWindowTest, WindowButtons) {
    QWidget* list = host.AddWindow(SecondaryWindow::List, "list");
    QWidget* tag = host.AddWindow(SecondaryWindow::Tag, "tag");
    Click(window->taskPicture(0));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(host.ListWindowShown());
    Click(window->taskPicture(0));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(host.ListWindowShown());

    Click(window->taskPicture(2));
    EXPECT_TRUE(tag->isVisible());
    EXPECT_EQ(host.log, QStringList{"RefreshStreamInfo"});
    host.log.clear();
    Click(window->taskPicture(1));  // options window does not exist yet
    Click(window->taskPicture(4));
    Click(window->taskPicture(5));
    EXPECT_EQ(host.log, (QStringList{"Help " + home.Path("Quorvex.html"), "MinimiseToTray"}));

    // Right button, a release outside and the converter at work do nothing.
    host.log.clear();
    Click(window->taskPicture(5), Qt::RightButton);
    Drag(window->taskPicture(5), Qt::LeftButton, QPoint(3, 3), QPoint(12, 3));
    player.playState = 7;
    Click(window->taskPicture(5));
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_FALSE(window->taskPicture(5)->IsDown());

    player.playState = 0;
    QSignalSpy closed(window.get(), &SkinnedMainWindow::closed);
    Click(window->taskPicture(6));
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindowTest, ConverterSwitchesAlwaysOnTopOffFirst) {
    window->MenuMain(0)->trigger();
    EXPECT_TRUE(window->AlwaysOnTop());
    host.log.clear();
    window->MenuMain(15)->trigger();
    EXPECT_FALSE(window->AlwaysOnTop());
    EXPECT_EQ(host.log, (QStringList{"Order  2", "Modal 5"}));
}

TEST_F(MainWindowTest, PanelGestures) {
    window->ApplyPanelMode(true);
    PicturePanel* panel = window->Picture5();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(Cmd(0)->isVisible());
    struct Case {
        Qt::MouseButton button;
        int16_t state;
        QPoint from, to;
        QStringList log;
    } cases[] = {
        {Qt::LeftButton, 0, {10, 8}, {10, 8}, {"TrackFromList=1", "PlayTrack"}},
        {Qt::LeftButton, 1, {10, 8}, {10, 8}, {"StopTrack", "PitchMode=0", "TrackFromList=0"}},
        {Qt::LeftButton, 1, {10, 3}, {20, 6}, {"TrackFromList=1", "NextTrack"}},
        {Qt::LeftButton, 1, {20, 10}, {15, 5}, {"TrackFromList=1", "NextTrack"}},
        {Qt::LeftButton, 1, {20, 5}, {8, 8}, {"TrackFromList=2", "PreviousTrack"}},
        {Qt::LeftButton, 1, {20, 2}, {21, 12}, {"TrackFromList=2", "PreviousTrack"}},
        {Qt::RightButton, 2, {10, 8}, {10, 8}, {"TogglePause"}},
        {Qt::RightButton, 0, {10, 8}, {10, 8}, {}},
        {Qt::RightButton, 2, {10, 8}, {40, 8}, {}},
        {Qt::RightButton, 1, {10, 8}, {40, 8}, {"ToggleDoubleSpeed"}},
        {Qt::RightButton, 1, {40, 8}, {10, 8}, {"PitchMode=0"}},
        {Qt::RightButton, 1, {10, 12}, {10, 2}, {"ToggleHighPitch"}},
        {Qt::RightButton, 1, {10, 2}, {12, 12}, {"ToggleLowPitch"}},
    };
    for (const Case& c : cases) {
        player.log.clear();
        player.playState = c.state;
        Drag(panel, c.button, c.from, c.to);
        EXPECT_EQ(player.log, c.log) << c.button << " " << c.from.x() << "," << c.from.y() << "->"
                                     << c.to.x() << "," << c.to.y() << " state " << c.state;
    }
    player.playState = 1;
    window->ShowStatus(2);
    Drag(panel, Qt::RightButton, {40, 8}, {10, 8});
    EXPECT_EQ(window->Panel().Label(6), "PLAY");

    window->ApplyPanelMode(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(Cmd(0)->isVisible());
}

TEST_F(MainWindowTest, VisualizationClicksStepTheMode) {
    host.timers[2] = true;
    host.SetViewType(42);
    Click(window->Picture1(), Qt::RightButton);
    EXPECT_EQ(host.ViewType(), 40);
    host.SetViewType(53);
    Click(window->Picture1(), Qt::LeftButton);
    EXPECT_EQ(host.ViewType(), 0);
    // Reaching 15 clears the display.
    host.SetViewType(14);
    window->Picture1Canvas().SetPixelV(3, 3, qRgb(255, 255, 255));
    Click(window->Picture1(), Qt::RightButton);
    EXPECT_EQ(host.ViewType(), 15);
    EXPECT_EQ(window->Picture1Canvas().Pixel(3, 3), qRgb(0, 0, 0));
    // Clicks on the display neither drag the window nor open the menu.
    const QPoint at = window->pos();
    QTest::mousePress(window->Picture1(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->MainMenu()->isVisible());
    QTest::mouseRelease(window->Picture1(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->pos(), at);
    host.SetViewType(15);

    player.fileType = 10;  // MIDI: not drawn by the decoder
    Click(window->Picture1(), Qt::LeftButton);
    EXPECT_EQ(host.ViewType(), 15);
    player.fileType = 1103;
    host.timers[2] = false;
    Click(window->Picture1(), Qt::LeftButton);
    EXPECT_EQ(host.ViewType(), 15);
    host.timers[2] = true;
    Click(window->Picture1(), Qt::LeftButton);
    EXPECT_EQ(host.ViewType(), 20);
}

TEST_F(MainWindowTest, LabelClicks) {
    window->Panel().SetLabel(0, "Title");
    window->Panel().SetLabel(1, "Artist");
    QTest::mouseDClick(window->mainLabel(1), Qt::LeftButton);
    EXPECT_EQ(window->mainLabel(0)->text(), "Artist");
    EXPECT_EQ(window->mainLabel(1)->text(), "Title");
    EXPECT_EQ(host.TitleMode(), 1);

    player.trackLen = 185;
    player.playPos = 0;
    Click(window->mainLabel(3));
    EXPECT_EQ(host.TimeMode(), 1);
    EXPECT_EQ(window->mainLabel(2)->text(), "-03:05");
    Click(window->mainLabel(2), Qt::RightButton);
    EXPECT_EQ(host.TimeMode(), 1);
    Click(window->mainLabel(2));
    EXPECT_EQ(window->mainLabel(2)->text(), "00:00");

    const char* modes[] = {"REPEAT", "PROGRAM", "RANDOM", "SINGLE"};
    for (const char* m : modes) {
        Click(window->mainLabel(8));
        EXPECT_EQ(window->mainLabel(8)->text(), m);
    }
    EXPECT_EQ(player.playMode, 0);
}

TEST_F(MainWindowTest, SeekBarPressSeeks) {
    QTest::mousePress(window->Picture6(), Qt::LeftButton, {}, QPoint(50, 2));
    EXPECT_EQ(player.log, QStringList{"Seek 50/200"});
    player.trackLen = 100;
    window->ShowTime(50);
    const QImage bar = window->Picture6()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(99, 1), QColor(Qt::green));
    EXPECT_EQ(bar.pixelColor(101, 1), QColor(Qt::black));
}

TEST_F(MainWindowTest, BackgroundDragMovesTheWindowWithoutAWindowManager) {
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(150, 60));
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 80), window->mapToGlobal(QPointF(180, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(180, 80));
    EXPECT_EQ(window->pos(), start + QPoint(30, 20));
}

TEST_F(MainWindowTest, BackgroundRightClickAndDoubleClick) {
    QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(150, 60));
    EXPECT_TRUE(window->MainMenu()->isVisible());
    window->MainMenu()->close();

    QWidget* list = host.AddWindow(SecondaryWindow::List, "list");
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(host.ListWindowShown());
    // Decided by the flag, not by the window's visibility.
    list->hide();
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_FALSE(host.ListWindowShown());

    player.playState = 6;
    QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(150, 60));
    EXPECT_FALSE(window->MainMenu()->isVisible());
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_FALSE(host.ListWindowShown());
}

// A window whose system move succeeds, as under a window manager, which
// then holds the pointer until the button is released.
class ManagedWindow : public SkinnedMainWindow {
  public:
    using SkinnedMainWindow::SkinnedMainWindow;
    int systemMoves = 0;

  protected:
    bool StartSystemMove() override {
        ++systemMoves;
        return true;
    }
};

void MoveHeld(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The move starts once the pointer has moved a few pixels with the button
// held, so a click or a double click on the background reaches the window.
TEST(ManagedMainWindowTest, MoveStartsOnlyWhenThePointerMovesWithTheButtonHeld) {
    ProgramFolderFixture home;
    home.WriteIni();
    home.Write("skin/box/box.tsk", "[Main]\nVer=4\nSize=300,120\nBox=1\n");
    FakePlayer player;
    FakeHost host;
    QWidget* list = host.AddWindow(SecondaryWindow::List, "list");
    ManagedWindow w(player, host);
    w.LoadSkin(home.Path("skin/box/box.tsk"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();

    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(w.systemMoves, 0);
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(w.systemMoves, 0);
    EXPECT_TRUE(list->isVisible());

    // A shaking hand is no move; a drag starts one move, left to the window manager.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(150, 60));
    MoveHeld(&w, QPoint(151, 61));
    EXPECT_EQ(w.systemMoves, 0);
    MoveHeld(&w, QPoint(170, 70));
    MoveHeld(&w, QPoint(190, 80));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(190, 80));
    EXPECT_EQ(w.systemMoves, 1);
    EXPECT_EQ(w.pos(), start);

    // A move without the button held starts nothing.
    MoveHeld(&w, QPoint(150, 60));
    QMouseEvent hover(QEvent::MouseMove, QPointF(200, 90), w.mapToGlobal(QPointF(200, 90)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &hover);
    EXPECT_EQ(w.systemMoves, 1);
}

void SendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat) {
    QKeyEvent e(type, key, Qt::AltModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &e);
}

TEST_F(MainWindowTest, HeldAltRightSkipsExactlyOneTrack) {
    SendKey(window.get(), QEvent::KeyPress, Qt::Key_Right, false);
    for (int i = 0; i < 10; ++i) {  // X11 auto-repeat: release/press pairs
        SendKey(window.get(), QEvent::KeyRelease, Qt::Key_Right, true);
        SendKey(window.get(), QEvent::KeyPress, Qt::Key_Right, true);
    }
    SendKey(window.get(), QEvent::KeyRelease, Qt::Key_Right, false);
    EXPECT_EQ(player.log, (QStringList{"TrackFromList=1", "NextTrack"}));
    EXPECT_FALSE(window->KeyLatch());

    player.log.clear();
    SendKey(window.get(), QEvent::KeyPress, Qt::Key_Up, false);
    EXPECT_EQ(player.log, (QStringList{"TrackFromList=1", "PlayTrack"}));
    SendKey(window.get(), QEvent::KeyRelease, Qt::Key_Up, false);
    player.log.clear();
    SendKey(window.get(), QEvent::KeyPress, Qt::Key_Down, false);  // stopped: nothing
    EXPECT_TRUE(player.log.isEmpty());
    EXPECT_TRUE(window->KeyLatch());
}

TEST_F(MainWindowTest, SecondaryWindowsPassTheirKeys) {
    QWidget* list = host.AddWindow(SecondaryWindow::List, "list");
    auto* edit = new QLineEdit(list);
    window->ForwardKeysFrom(list);
    player.playState = 1;
    player.pitchMode = 2;
    SendKey(edit, QEvent::KeyPress, Qt::Key_Down, false);
    SendKey(edit, QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(player.log,
              (QStringList{"StopTrack", "SetPitch 100", "PitchMode=0", "TrackFromList=0"}));
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Down, false);
    EXPECT_FALSE(window->KeyLatch());
    player.log.clear();
    SendKey(edit, QEvent::KeyPress, Qt::Key_Left, false);
    EXPECT_EQ(player.log, (QStringList{"TrackFromList=2", "PreviousTrack"}));
}

// J on the window and "曲へジャンプ(&J)..." bring up the jump window; a j
// typed in another window's text box stays a letter; nothing while the
// converter works.
TEST_F(MainWindowTest, JumpKeyAndItemOpenTheJumpWindow) {
    QWidget* jump = host.AddWindow(SecondaryWindow::Jump, "jump");
    QWidget* tag = host.AddWindow(SecondaryWindow::Tag, "tag");
    auto* edit = new QLineEdit(tag);
    window->ForwardKeysFrom(tag);
    tag->show();
    tag->activateWindow();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_J);
    EXPECT_EQ(edit->text(), "j");
    EXPECT_FALSE(jump->isVisible());
    tag->hide();

    EXPECT_EQ(window->JumpItem()->text(), QString::fromUtf8("曲へジャンプ(&J)..."));
    EXPECT_EQ(window->MainMenu()->actions().indexOf(window->JumpItem()), 1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    player.playState = 7;
    QTest::keyClick(window.get(), Qt::Key_J);
    EXPECT_FALSE(jump->isVisible());
    player.playState = 1;
    QTest::keyClick(window.get(), Qt::Key_J);
    EXPECT_TRUE(jump->isVisible());
    EXPECT_TRUE(player.log.isEmpty());  // the transport is not touched
    jump->hide();
    window->JumpItem()->trigger();
    EXPECT_TRUE(jump->isVisible());
}

TEST_F(MainWindowTest, MenuCaptions) {
    const char* main[] = {"常に手前に表示(&T)",
                          "操作パネルモード(&P)",
                          "スキンの変更(&S)",
                          "",
                          "タイトルアニメーション(&A)",
                          "オシロ・スペアナ表示(&O)",
                          "歌詞表示(&W)",
                          "",
                          "高音質(&H)",
                          "中音質(&M)",
                          "低音質(&L)",
                          "グライコ(&G)",
                          "",
                          "各種設定(&T)",
                          "タグ情報(&I)",
                          "ファイル変換(&C)",
                          "バージョン情報(&V)",
                          "",
                          "Quorvexの終了(&Q)"};
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(window->MenuMain(i)->text(), QString::fromUtf8(main[i])) << i;
        EXPECT_EQ(window->MenuMain(i)->isSeparator(), main[i][0] == 0) << i;
    }
    EXPECT_NE(window->MenuMain(2)->menu(), nullptr);
    const char* tray[] = {"ﾒｲﾝ画面を表示", "",       "再生", "停止",
                          "次の曲",        "前の曲", "",     "Quorvexの終了"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window->MenuTray(i)->text(), QString::fromUtf8(tray[i])) << i;
}

TEST_F(MainWindowTest, AlwaysOnTopOrdersTheVisibleWindowsThenTheMain) {
    window->setObjectName("main");
    host.AddWindow(SecondaryWindow::List, "list");
    host.SetListWindowShown(true);
    host.AddWindow(SecondaryWindow::Lyrics, "lyrics");
    host.checked[OptionControl::Check8] = true;
    host.AddWindow(SecondaryWindow::Equalizer, "eq");
    host.AddWindow(SecondaryWindow::Options, "opt")->show();
    window->MenuMain(0)->trigger();
    EXPECT_TRUE(window->MenuMain(0)->isChecked());
    EXPECT_EQ(host.log,
              (QStringList{"Order list 0", "Order lyrics 0", "Order opt 0", "Order main 0"}));
    host.log.clear();
    host.checked[OptionControl::Check11] = true;  // lyrics window only with lyrics
    window->MenuMain(0)->trigger();
    EXPECT_FALSE(window->MenuMain(0)->isChecked());
    EXPECT_EQ(host.log, (QStringList{"Order list 2", "Order opt 2", "Order main 2"}));
}

TEST_F(MainWindowTest, MenuItemsRunTheirOptionsAndWindows) {
    for (int i : {1, 4, 5, 6, 8, 9, 10, 11, 13, 14, 16}) window->MenuMain(i)->trigger();
    EXPECT_EQ(host.log, (QStringList{"Click 2", "Click 0", "Click 1", "Click 3", "Quality 0",
                                     "Quality 1", "Quality 2", "Modal 6"}));
    // The option handlers own the check marks.
    for (int i : {1, 4, 5, 6, 8}) EXPECT_FALSE(window->MenuMain(i)->isChecked()) << i;

    QWidget* tag = host.AddWindow(SecondaryWindow::Tag, "tag");
    host.AddWindow(SecondaryWindow::Equalizer, "eq");
    host.log.clear();
    window->MenuMain(14)->trigger();
    window->MenuMain(14)->trigger();  // already visible: nothing
    window->MenuMain(11)->trigger();
    EXPECT_TRUE(tag->isVisible());
    EXPECT_TRUE(host.Window(SecondaryWindow::Equalizer)->isVisible());
    EXPECT_EQ(host.log, QStringList{"RefreshStreamInfo"});

    QSignalSpy closed(window.get(), &SkinnedMainWindow::closed);
    window->MenuMain(18)->trigger();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindowTest, TrayMenuItems) {
    window->MenuTray(3)->trigger();  // stopped: nothing
    window->MenuTray(2)->trigger();
    window->MenuTray(4)->trigger();
    window->MenuTray(5)->trigger();
    player.playState = 1;
    window->MenuTray(3)->trigger();
    EXPECT_EQ(player.log, (QStringList{"TrackFromList=1", "PlayTrack", "TrackFromList=1",
                                       "NextTrack", "TrackFromList=2", "PreviousTrack",
                                       "StopTrack", "PitchMode=0", "TrackFromList=0"}));
    QSignalSpy closed(window.get(), &SkinnedMainWindow::closed);
    window->MenuTray(0)->trigger();
    window->MenuTray(7)->trigger();
    EXPECT_EQ(host.log, (QStringList{"RestoreFromTray", "RemoveTrayIcon"}));
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindowTest, LabelsFollowThePanelAndItalics) {
    window->Panel().SetLabel(4, "128");
    EXPECT_EQ(window->mainLabel(4)->text(), "128");
    window->Panel().SetItalic(0, true);
    EXPECT_TRUE(window->mainLabel(0)->font().italic());
    EXPECT_EQ(window->mainLabel(0)->font().pointSizeF(),
              SkinFont(8, QFont(), window->logicalDpiX()).pointSizeF());
    window->ShowVersionText(false);
    EXPECT_EQ(window->mainLabel(0)->text(), "Quorvex  Ver 0.01");
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

TEST_F(MainWindowTest, DroppedFilesPlayOnceOnButtonsAndPanels) {
    auto drop = [this](QPoint at) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/music/a.mp3"), QUrl::fromLocalFile("/music/b.mp3")});
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    };
    drop(QPoint(150, 60));                            // background
    drop(Cmd(2)->geometry().center());                // transport button
    drop(window->mainLabel(1)->geometry().center());  // label
    EXPECT_EQ(player.log,
              (QStringList{"Drop /music/a.mp3 0", "Drop /music/a.mp3 1", "Drop /music/a.mp3 0"}));
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

TEST_F(MainWindowTest, RightButtonSelectsMainMenuItems) {
    QMenu* menu = window->MainMenu();
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(window->MenuMain(4));
    QTest::mouseMove(menu, item.center());
    QTest::mouseClick(menu, Qt::RightButton, {}, item.center());
    EXPECT_EQ(host.log, QStringList{"Click 0"});
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

// After a move by the window manager, Qt's position can lag; the pointer's
// screen position in the next mouse event brings it up to date.
TEST_F(MainWindowTest, MouseEventsCorrectAStalePosition) {
    const QPoint start = window->pos();
    const QPoint local(150, 60);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(start + local + QPoint(50, 30)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    EXPECT_EQ(window->pos(), start + QPoint(50, 30));
    // The same through a control, whose position is mapped into the window.
    const QPoint inButton(4, 4);
    const QPoint global = window->pos() + Cmd(1)->pos() + inButton + QPoint(-20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inButton), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Cmd(1), &press);
    EXPECT_EQ(window->pos(), start + QPoint(30, 40));
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

// The right button on a label, a transport or window button, the seek bar
// or the volume bar opens the main menu; the control panel keeps its own
// meaning (pause) and opens none; nothing opens while converting.
TEST_F(MainWindowTest, RightButtonOnControlsWithoutOwnUseOpensTheMainMenu) {
    QMenu* menu = window->MainMenu();
    auto rightClick = [&](QWidget* w) {
        menu->close();
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(2, 2));
        return menu->isVisible();
    };
    for (QWidget* w : {static_cast<QWidget*>(window->mainLabel(0)),
                       static_cast<QWidget*>(window->mainLabel(6)), static_cast<QWidget*>(Cmd(0)),
                       static_cast<QWidget*>(window->taskPicture(1)),
                       static_cast<QWidget*>(window->Picture6())}) {
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(rightClick(w)) << w->metaObject()->className();
    }
    EXPECT_TRUE(player.log.isEmpty()) << player.log.join(',').toStdString();
    window->ApplyPanelMode(true);
    player.playState = 1;
    ASSERT_TRUE(window->Picture5()->isVisible());
    EXPECT_FALSE(rightClick(window->Picture5()));
    EXPECT_EQ(player.log, QStringList{"TogglePause"});
    player.playState = 6;
    EXPECT_FALSE(rightClick(window->mainLabel(0)));
    menu->close();
}

TEST_F(MainWindowTest, SmallButtonsHaveJapaneseTips) {
    EXPECT_EQ(Cmd(4)->toolTip(), QString::fromUtf8("ピッチを下げる (P↓)"));
    EXPECT_EQ(Cmd(6)->toolTip(), QString::fromUtf8("倍速再生 (×2)"));
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(Cmd(i)->toolTip().isEmpty()) << i;
        EXPECT_FALSE(window->taskPicture(i)->toolTip().isEmpty()) << i;
    }
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

// A title too long for its label ends in "…" within the label, never cut
// through a glyph; one that fits is drawn whole.
TEST_F(MainWindowTest, LongTitlesEndInAnEllipsis) {
    SkinTextLabel* title = window->mainLabel(0);
    window->Panel().SetLabel(0, "Short");
    EXPECT_EQ(title->ShownText(), "Short");
    const QString long_ = QString::fromUtf8("とても長い曲のタイトルがここに続いていきます Very Long Title");
    window->Panel().SetLabel(0, long_);
    const QString shown = title->ShownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(long_.startsWith(shown.chopped(1)));
    EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(shown), title->contentsRect().width());
    EXPECT_EQ(title->text(), long_);
}

}  // namespace
}  // namespace quorvex::mainwindow
