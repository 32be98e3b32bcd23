// The tray and the window order on a real X display (Xvfb with openbox),
// with a notification-area host (trayer) and without one, over the whole
// program with its windows and the fake engines. Clicks on the icon and on
// the tray menu are real pointer events (xdotool); what X maps and the
// window states are read back with xwininfo and xprop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include "app/program.h"
#include "app/program_windows.h"
#include "mainwindow/main_window_host.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/profile.h"
#include "player/player.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"
#include "tests/support/x_session.h"
#include "tests/support/x_window_checks.h"

namespace quorvex::testing {
namespace {

using mainwindow::SkinnedMainWindow;
using player::SecondaryWindow;

// Every event X has sent so far handled, and what those events queued run:
// a step then starts from a settled state whatever the load.
void Settle() {
    QGuiApplication::sync();
    QCoreApplication::processEvents();
}

// X's view of a window: mapped (IsViewable) and its _NET_WM_STATE atoms.
bool Viewable(const QString& id) { return Output("xwininfo", {"-id", id}).contains("IsViewable"); }
bool Mapped(const QWidget* w) {
    return w->testAttribute(Qt::WA_WState_Created) && Viewable(Hex(w));
}
QString NetState(const QString& id) {
    return Output("xprop", {"-id", id, "_NET_WM_STATE"}).trimmed();
}
QString NetState(const QWidget* w) { return NetState(Hex(w)); }

void Click(QPoint global, int button) {
    QProcess::execute(
        "xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()), "sleep",
                    "0.1", "click", QString::number(button)});
}

// The windows of class "quorvex" in X's tree: docked in trayer's panel (the
// tray icon) or not (the program's windows).
struct ProgramXWindows {
    QStringList docked, others;
};
ProgramXWindows ListProgramXWindows() {
    ProgramXWindows found;
    int panelIndent = -1;
    for (const QString& line : Output("xwininfo", {"-root", "-tree"}).split('\n')) {
        const int indent = line.size() - line.trimmed().size();
        if (panelIndent >= 0 && indent <= panelIndent) panelIndent = -1;
        if (line.contains("(\"panel\" \"trayer\")")) panelIndent = indent;
        if (!line.contains("(\"quorvex\" \"quorvex\")")) continue;
        const QString id = line.trimmed().section(' ', 0, 0);
        (panelIndent >= 0 ? found.docked : found.others) << id;
    }
    return found;
}

class TrayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!session().Start(&why)) FAIL() << why;
        TestApp();
    }
    static x_session::Session& session() {
        static x_session::Session s;
        return s;
    }

    TrayTest() {
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        ini = home.path() + "/Quorvex.ini";
        platform::IniWriteString(ini, "Main", "SkinName",
                                 home.path() + "/skin/default/default.tsk");
        a = Track("a.mp3", "夜明けのテスト曲", "アンサンブル");
        b = Track("b.mp3", "Second Song", "Second Band");
        QFile list(home.path() + "/Quorvex.m3u");
        list.open(QIODevice::WriteOnly);
        list.write(("#ListA\r\n" + a + "\r\n" + b + "\r\n").toUtf8());
        // Remembered as the current file: the list read places row 0 on it.
        platform::IniWriteString(ini, "Main", "FileName", a);
    }
    ~TrayTest() override {
        windows.reset();
        program.reset();
        // The next case starts from no notification area, with Qt knowing it.
        session().StopTrayHost();
        WaitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); });
        qunsetenv("QUORVEX_HOME");
    }
    QString Track(const QString& name, const QByteArray& title, const QByteArray& artist) {
        const QString path = home.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        decoder.tracks[path].title = title;
        decoder.tracks[path].artist = artist;
        return path;
    }
    void TrayHost(bool on) {
        if (on) {
            ASSERT_TRUE(session().StartTrayHost());
            ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
                << "trayer gave no notification area";
        } else {
            session().StopTrayHost();
            ASSERT_TRUE(WaitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }));
        }
    }
    // Starts the program with the playlist window open or closed at the
    // last exit.
    void Start(const QStringList& args, bool listShown) {
        platform::IniWriteString(ini, "List", "Show", listShown ? "1" : "0");
        program = std::make_unique<app::Program>(decoder, mci, startView);
        windows = std::make_unique<app::ProgramWindows>(*program, shell);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<SkinnedMainWindow*>(w)) main = m;
        }
        ASSERT_NE(main, nullptr);
        icon = main->findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        QObject::connect(main, &SkinnedMainWindow::closed, [this] {
            closed = true;
            iconAtClose = icon->isVisible();
        });
        program->Load(args);
    }
    QWidget* Window(SecondaryWindow w) { return program->hooks().windows.Window(w); }
    player::Player& P() { return program->player(); }
    // The program's windows X shows (the menus aside).
    QStringList MappedWindows() {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(w) == nullptr && !w->inherits("QSystemTrayIconSys") &&
                Mapped(w))
                names << w->metaObject()->className();
        }
        return names;
    }
    void PressTrayButton() { QTest::mouseClick(main->taskPicture(5), Qt::LeftButton, {}, {3, 3}); }
    QPoint IconCentre() {
        // Until the notification area docks it the icon stands at 0, 0.
        EXPECT_TRUE(WaitUntil([this] { return !icon->geometry().topLeft().isNull(); }));
        return icon->geometry().center();
    }
    // Right button on the icon, then the tray menu's item.
    void ChooseTrayItem(int item) {
        Click(IconCentre(), 3);
        QMenu* menu = main->TrayMenu();
        ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); })) << "no tray menu";
        QAction* action = main->MenuTray(item);
        ASSERT_TRUE(WaitUntil([menu, action] { return menu->actionGeometry(action).isValid(); }));
        Click(menu->mapToGlobal(menu->actionGeometry(action).center()), 1);
        ASSERT_TRUE(WaitUntil([menu] { return !menu->isVisible(); }));
    }
    QPoint ScreenPos(const QWidget* w) {
        const QString info = Output("xwininfo", {"-id", Hex(w)});
        auto field = [&info](const QString& name) {
            const int at = info.indexOf(name);
            return at < 0 ? -1 : info.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
        };
        return {field("Absolute upper-left X:"), field("Absolute upper-left Y:")};
    }

    QTemporaryDir home;
    QString ini, a, b;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::ProgramWindows> windows;
    SkinnedMainWindow* main = nullptr;
    QSystemTrayIcon* icon = nullptr;
    bool closed = false;
    bool iconAtClose = true;
};

TEST_F(TrayTest, MinimiseAndRestoreBringBackThePlaylistOnlyWhenItWasOpen) {
    TrayHost(true);
    for (const bool listShown : {true, false}) {
        SCOPED_TRACE(listShown ? "playlist open, lyrics on" : "playlist closed, lyrics off");
        // The lyrics display on or off: the lyrics window in use or not.
        platform::IniWriteString(ini, "Option", "DispLyrics", listShown ? "1" : "0");
        Start({a, "/p"}, listShown);
        QWidget* list = Window(SecondaryWindow::List);
        QWidget* lyrics = Window(SecondaryWindow::Lyrics);
        const bool lyricsInUse = listShown && P().shared().LyricsInWindow;
        ASSERT_EQ(main->LyricsWindowInUse(), lyricsInUse);
        QWidget* tags = Window(SecondaryWindow::Tag);
        QWidget* options = Window(SecondaryWindow::Options);
        ASSERT_TRUE(WaitUntil([&] { return Mapped(main) && Mapped(list) == listShown; }));
        tags->show();
        main->MenuMainClick(13);  // the options window
        ASSERT_TRUE(WaitUntil([&] { return Mapped(tags) && Mapped(options); }));
        P().options().FormOpt.Check1.setValue(1);  // title animation
        P().PlayTrack();
        ASSERT_EQ(P().state().PlayState, player::kPlaying);
        ASSERT_TRUE(P().timers().Timer3.isActive());
        const QPoint placed = ScreenPos(main);

        PressTrayButton();
        EXPECT_TRUE(WaitUntil([&] { return MappedWindows().isEmpty(); }))
            << MappedWindows().join(' ').toStdString();
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->toolTip(), "夜明けのテスト曲／アンサンブル");
        // Playback goes on; the display timers rest.
        EXPECT_TRUE(P().timers().Timer1.isActive());
        EXPECT_FALSE(P().timers().Timer3.isActive());
        EXPECT_EQ(P().shared().ListWindowShown, listShown);

        Click(IconCentre(), 1);
        EXPECT_TRUE(WaitUntil([&] { return Mapped(main); }));
        EXPECT_TRUE(WaitUntil([&] { return !icon->isVisible(); }));
        QTest::qWait(300);
        EXPECT_EQ(Mapped(list), listShown);
        EXPECT_EQ(Mapped(lyrics), lyricsInUse);
        // The tag editor and the options window were asked to close: they
        // stay closed.
        EXPECT_FALSE(Mapped(tags));
        EXPECT_FALSE(Mapped(options));
        EXPECT_FALSE(options->isVisible());
        EXPECT_TRUE(P().timers().Timer3.isActive());
        EXPECT_EQ(ScreenPos(main), placed);
        windows.reset();
        program.reset();
    }
}

TEST_F(TrayTest, TrayMenuNextChangesTheTipAndQuitRemovesTheIconWithoutAWindow) {
    TrayHost(true);
    Start({a, "/p", "/t"}, true);
    ASSERT_EQ(P().state().PlayState, player::kPlaying);
    ASSERT_TRUE(WaitUntil([this] { return icon->isVisible(); }));
    EXPECT_TRUE(MappedWindows().isEmpty()) << MappedWindows().join(' ').toStdString();
    EXPECT_EQ(icon->toolTip(), "夜明けのテスト曲／アンサンブル");

    // A click elsewhere closes the menu and does nothing else.
    Click(IconCentre(), 3);
    ASSERT_TRUE(WaitUntil([this] { return main->TrayMenu()->isVisible(); }));
    Click({300, 400}, 1);
    EXPECT_TRUE(WaitUntil([this] { return !main->TrayMenu()->isVisible(); }));
    EXPECT_TRUE(icon->isVisible());

    ChooseTrayItem(4);  // "次の曲"
    EXPECT_TRUE(WaitUntil([this] { return P().state().CurrentFile == b; }));
    EXPECT_EQ(P().state().PlayState, player::kPlaying);
    EXPECT_EQ(icon->toolTip(), "Second Song／Second Band");
    EXPECT_EQ(main->windowTitle(), "Second Song／Second Band");  // the caption follows too
    EXPECT_TRUE(MappedWindows().isEmpty()) << MappedWindows().join(' ').toStdString();

    ChooseTrayItem(7);  // "Quorvexの終了"
    EXPECT_TRUE(WaitUntil([this] { return closed; }));
    EXPECT_FALSE(iconAtClose);
    EXPECT_TRUE(MappedWindows().isEmpty());
    // The shut-down ran: the settings hold the track played last, and the
    // playlist window as open.
    EXPECT_EQ(platform::IniReadString(ini, "Main", "FileName", ""), b);
    EXPECT_EQ(platform::IniReadString(ini, "List", "Show", ""), "1");
}

TEST_F(TrayTest, TheMainWindowShownFromElsewhereBringsTheProgramBackFromTheTray) {
    TrayHost(true);
    Start({a, "/t"}, true);
    ASSERT_TRUE(WaitUntil([this] { return icon->isVisible(); }));
    main->show();
    EXPECT_TRUE(WaitUntil([this] { return !icon->isVisible(); }));
    EXPECT_TRUE(
        WaitUntil([this] { return Mapped(main) && Mapped(Window(SecondaryWindow::List)); }));
    // Back to the tray and out again by the icon, as always.
    PressTrayButton();
    EXPECT_TRUE(WaitUntil([this] { return icon->isVisible() && !Mapped(main); }));
    Click(IconCentre(), 1);
    EXPECT_TRUE(WaitUntil([this] { return Mapped(main) && !icon->isVisible(); }));
}

TEST_F(TrayTest, WithoutANotificationAreaTheMainWindowGoesToTheTaskBar) {
    TrayHost(false);
    Start({a, "/p", "/t"}, true);
    QWidget* list = Window(SecondaryWindow::List);
    // Started minimised, never out of reach: X knows it as a hidden window.
    ASSERT_TRUE(WaitUntil([this] { return NetState(main).contains("_NET_WM_STATE_HIDDEN"); }))
        << NetState(main).toStdString();
    Settle();
    EXPECT_TRUE(main->isMinimized());
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(Mapped(list));

    // Back from the task bar, the playlist window follows. The window
    // manager may still be busy with the minimising and drop an early
    // activation, as a user's click would be: then it is asked again.
    const auto back = [&] {
        return Mapped(main) && Mapped(list) && !NetState(main).contains("_NET_WM_STATE_HIDDEN");
    };
    bool restored = false;
    for (int attempt = 0; attempt < 5 && !restored; ++attempt) {
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(main->winId())});
        restored = WaitUntil(back, 2000);
    }
    EXPECT_TRUE(restored);
    // The state changes X reports late must not reach the next step.
    Settle();
    EXPECT_FALSE(main->isMinimized());

    // The tray button minimises again and hides the playlist window.
    PressTrayButton();
    EXPECT_TRUE(WaitUntil([&] {
        return main->isMinimized() && !Mapped(list) &&
               NetState(main).contains("_NET_WM_STATE_HIDDEN");
    }));
    Settle();
    EXPECT_TRUE(main->isMinimized());
    EXPECT_TRUE(P().timers().Timer1.isActive());
    main->showNormal();
    EXPECT_TRUE(WaitUntil([&] { return Mapped(list); }));
}

TEST_F(TrayTest, TheIconRestoresOnTheLeftButtonsRelease) {
    TrayHost(true);
    Start({a, "/t"}, false);
    ASSERT_TRUE(WaitUntil([this] { return icon->isVisible(); }));
    const QPoint at = IconCentre();
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                  "sleep", "0.1", "mousedown", "1"});
    ASSERT_TRUE(WaitUntil([] { return QApplication::mouseButtons() == Qt::LeftButton; }));
    Settle();
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(main->isVisible());
    QProcess::execute("xdotool", {"mouseup", "1"});
    EXPECT_TRUE(WaitUntil([this] { return Mapped(main) && !icon->isVisible(); }));
    // The other buttons' releases do nothing.
    PressTrayButton();
    ASSERT_TRUE(WaitUntil([this] { return icon->isVisible() && !Mapped(main); }));
    Click(IconCentre(), 2);
    Settle();
    QTest::qWait(200);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(main->isVisible());
}

TEST_F(TrayTest, EveryWindowOrderModeShowsAndActivates) {
    TrayHost(false);
    Start({}, true);
    QWidget* list = Window(SecondaryWindow::List);
    ASSERT_TRUE(WaitUntil([&] { return Mapped(main) && Mapped(list); }));
    for (const int16_t mode : {1, 2, 0, 2}) {
        SCOPED_TRACE(mode);
        mainwindow::SetWindowOrder(main, 1);
        ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == main; }));
        mainwindow::SetWindowOrder(list, mode);
        EXPECT_TRUE(WaitUntil([list] { return QApplication::activeWindow() == list; }));
        EXPECT_EQ(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint), mode == 0);
    }
}

TEST_F(TrayTest, TheNotificationAreaGoingAwayBringsTheMainWindowToTheTaskBar) {
    TrayHost(true);
    Start({a, "/t"}, false);
    ASSERT_TRUE(WaitUntil([this] { return icon->isVisible(); }));
    TrayHost(false);
    EXPECT_TRUE(WaitUntil([this] {
        return main->isMinimized() && NetState(main).contains("_NET_WM_STATE_HIDDEN");
    })) << NetState(main).toStdString();
}

TEST_F(TrayTest, AlwaysOnTopPutsEveryShownWindowAboveAndUntickingReturnsThem) {
    TrayHost(false);
    Start({}, true);
    QWidget* list = Window(SecondaryWindow::List);
    QWidget* equalizer = Window(SecondaryWindow::Equalizer);
    QWidget* tags = Window(SecondaryWindow::Tag);
    main->MenuMainClick(11);  // the equaliser, shown with window order
    ASSERT_TRUE(WaitUntil([&] { return Mapped(main) && Mapped(list) && Mapped(equalizer); }));
    const QPoint placed = ScreenPos(main);
    auto above = [](const QWidget* w) { return NetState(w).contains("_NET_WM_STATE_ABOVE"); };

    main->MenuMainClick(0);
    EXPECT_TRUE(main->MenuMain(0)->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(main), list, equalizer}) {
        EXPECT_TRUE(WaitUntil([&] { return Mapped(w) && above(w); }))
            << w->metaObject()->className();
    }
    EXPECT_EQ(ScreenPos(main), placed);
    // Windows shown later stand above too.
    EXPECT_FALSE(Mapped(tags));
    main->MenuMainClick(14);
    main->MenuMainClick(13);
    QWidget* options = Window(SecondaryWindow::Options);
    EXPECT_TRUE(WaitUntil([&] { return Mapped(tags) && above(tags); }));
    EXPECT_TRUE(WaitUntil([&] { return Mapped(options) && above(options); }));

    main->MenuMainClick(0);
    EXPECT_FALSE(main->MenuMain(0)->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(main), list, equalizer, tags, options}) {
        EXPECT_TRUE(WaitUntil([&] { return Mapped(w) && !above(w); }))
            << w->metaObject()->className();
    }
    // A window hidden while the item was ticked comes back among the normal ones.
    tags->hide();
    main->MenuMainClick(0);
    main->MenuMainClick(0);
    main->MenuMainClick(14);
    EXPECT_TRUE(WaitUntil([&] { return Mapped(tags); }));
    QTest::qWait(200);
    EXPECT_FALSE(above(tags));
}

// The quorvex binary itself with "/t": only the icon, docked; without a
// notification area, the main window on the task bar (minimised); the plain
// window, which has no icon, on the task bar too.
TEST_F(TrayTest, TheRealProgramStartsAsAnIconOrOnTheTaskBar) {
    const QString bin = QStringLiteral(QUORVEX_TEST_BIN_DIR);
    ASSERT_TRUE(QFile::link(bin + "/libvbmp3.so", home.path() + "/libvbmp3.so"));
    QFile::remove(home.path() + "/Quorvex.m3u");
    enum Run { Tray, TaskBar, Plain };
    for (const Run run : {Tray, TaskBar, Plain}) {
        SCOPED_TRACE(run == Tray      ? "with a notification area"
                     : run == TaskBar ? "without one"
                                      : "plain window");
        const bool tray = run == Tray;
        TrayHost(tray);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_ALSA_DEVICE", "null");
        if (run == Plain) env.insert("QUORVEX_PLAIN_WINDOW", "1");
        program.setProcessEnvironment(env);
        program.start(bin + "/quorvex", {"/t"});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Settled: the icon docked, or the main window hidden on the task
        // bar, and no window of the program on the screen.
        ProgramXWindows x;
        auto settled = [&x, tray] {
            x = ListProgramXWindows();
            bool onTaskBar = false;
            for (const QString& id : x.others) {
                if (Viewable(id)) return false;
                onTaskBar = onTaskBar || NetState(id).contains("_NET_WM_STATE_HIDDEN");
            }
            if (tray) return x.docked.size() == 1 && Viewable(x.docked[0]);
            return x.docked.isEmpty() && onTaskBar;
        };
        EXPECT_TRUE(WaitUntil(settled, 10000)) << "docked: " << x.docked.join(' ').toStdString()
                                               << " others: " << x.others.join(' ').toStdString();
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(10000));
    }
}

}  // namespace
}  // namespace quorvex::testing
