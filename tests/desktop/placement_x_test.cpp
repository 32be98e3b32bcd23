// Where the windows open on a real X display (Xvfb 1920x1080 with openbox
// drawing real frames), over the whole program with its windows and the
// fake engines: each first opening is on the screen and overlaps none of
// the others, and three sessions in a row bring every window back to the
// same frame position. Frames are read from X (xwininfo and the window
// manager's _NET_FRAME_EXTENTS), not from Qt.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <map>

#include "app/program.h"
#include "app/program_windows.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/profile.h"
#include "platform/window_placement.h"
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

// The window's frame as X shows it: the client's place on the root window
// widened by the frame extents the window manager set (none on a frameless
// window); empty while the window is not viewable or its frame is not set.
QRect XFrame(const QWidget* w) {
    if (!w->testAttribute(Qt::WA_WState_Created)) return {};
    const QString info = Output("xwininfo", {"-id", Hex(w)});
    if (!info.contains("IsViewable")) return {};
    auto field = [&info](const QString& name) {
        const int at = info.indexOf(name);
        return at < 0 ? 0 : info.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
    };
    QRect r(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:"));
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint)) return r;
    const QString extents = Output("xprop", {"-id", Hex(w), "_NET_FRAME_EXTENTS"});
    const QRegularExpressionMatch m =
        QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)").match(extents);
    if (!m.hasMatch()) return {};
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    return r.adjusted(-left, -top, right, bottom);
}

class PlacementTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!session().Start(&why, "1920x1080x24")) FAIL() << why;
        TestApp();
    }
    static x_session::Session& session() {
        static x_session::Session s;
        return s;
    }
    PlacementTest() {
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        ini = home.path() + "/Quorvex.ini";
    }
    ~PlacementTest() override {
        End();
        qunsetenv("QUORVEX_HOME");
    }
    void Start() {
        std::string why;
        bool restarted = false;
        ASSERT_TRUE(session().KeepWindowManager(&why, &restarted)) << why;
        if (restarted) std::fprintf(stderr, "openbox had gone; started again\n");
        program = std::make_unique<app::Program>(decoder, mci, startView);
        windows = std::make_unique<app::ProgramWindows>(*program, shell);
        main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<SkinnedMainWindow*>(w)) main = m;
        ASSERT_NE(main, nullptr);
        program->Load({});
    }
    void End() {
        if (program) program->Unload();
        windows.reset();
        program.reset();
    }
    QWidget* Window(SecondaryWindow w) { return program->hooks().windows.Window(w); }
    // A new session with the playlist and the equaliser opened, once the
    // window manager has framed them and any docking has settled.
    void StartWithListAndEqualiser(QWidget** list, QWidget** eq) {
        Start();
        *list = Window(SecondaryWindow::List);
        *eq = Window(SecondaryWindow::Equalizer);
        ASSERT_TRUE(*list && *eq);
        (*list)->show();
        main->MenuMainClick(11);
        ASSERT_TRUE(WaitUntil([&] {
            return !XFrame(*list).isEmpty() && !XFrame(*eq).isEmpty() && !XFrame(main).isEmpty();
        }));
        QThread::msleep(200);
        QCoreApplication::processEvents();
    }
    // Opens the secondary windows one after another as a user would, the
    // converter last, and reads every frame once the window manager has
    // framed them all.
    std::map<QString, QRect> OpenAll() {
        std::map<QString, QRect> frames;
        const std::pair<QString, SecondaryWindow> kinds[] = {
            {"playlist", SecondaryWindow::List},   {"lyrics", SecondaryWindow::Lyrics},
            {"equaliser", SecondaryWindow::Equalizer}, {"tags", SecondaryWindow::Tag},
            {"options", SecondaryWindow::Options},
        };
        EXPECT_TRUE(WaitUntil([&] { return !XFrame(main).isEmpty(); })) << "main not mapped";
        frames["main"] = XFrame(main);
        for (const auto& [name, kind] : kinds) {
            QWidget* w = Window(kind);
            if (w == nullptr) {
                ADD_FAILURE() << name.toStdString() << " missing";
                continue;
            }
            if (kind == SecondaryWindow::Options)
                main->MenuMainClick(13);
            else if (kind == SecondaryWindow::Equalizer)
                main->MenuMainClick(11);
            else
                w->show();
            EXPECT_TRUE(WaitUntil([&] { return !XFrame(w).isEmpty(); }))
                << name.toStdString() << " not framed: visible " << w->isVisible() << " "
                << Output("xwininfo", {"-id", Hex(w)}).toStdString()
                << Output("xprop", {"-id", Hex(w), "_NET_FRAME_EXTENTS"}).toStdString();
            QThread::msleep(100);
            QCoreApplication::processEvents();
            frames[name] = XFrame(w);
        }
        // The converter last, modal: its frame is read from inside its loop.
        QTimer::singleShot(0, main, [&] {
            QWidget* conv = nullptr;
            EXPECT_TRUE(WaitUntil([&] {
                conv = QApplication::activeModalWidget();
                return conv != nullptr && !XFrame(conv).isEmpty();
            })) << "converter not framed";
            if (conv == nullptr) return;
            QThread::msleep(100);
            QCoreApplication::processEvents();
            frames["converter"] = XFrame(conv);
            conv->close();
        });
        program->hooks().windows.ShowModal(SecondaryWindow::Converter);
        return frames;
    }

    // Drags the main window by its bare background with the mouse
    // (xdotool, moved by openbox) about by; where it ended up from where it was.
    QPoint DragMain(QPoint by) {
        const QPoint start = XFrame(main).topLeft();
        QPoint grab(-1, -1);
        for (int y = 2; y < main->height() && grab.x() < 0; y += 3)
            for (int x = 2; x < main->width() && grab.x() < 0; x += 3)
                if (main->childAt(x, y) == nullptr &&
                    (main->mask().isEmpty() || main->mask().contains(QPoint(x, y))))
                    grab = QPoint(x, y);
        EXPECT_GE(grab.x(), 0) << "no bare background";
        const QPoint from = start + grab;
        auto xdo = [](const QStringList& args) { QProcess::execute("xdotool", args); };
        xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
        xdo({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step) {
            xdo({"mousemove", QString::number(from.x() + by.x() * step / 10),
                 QString::number(from.y() + by.y() * step / 10)});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        }
        xdo({"mouseup", "1"});
        // Where the window manager left it (the first few pixels only start the move).
        QPoint at = XFrame(main).topLeft();
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(50);
            QCoreApplication::processEvents();
            const QPoint now = XFrame(main).topLeft();
            if (now == at && now != start) break;
            at = now;
        }
        return XFrame(main).topLeft() - start;
    }

    QTemporaryDir home;
    QString ini;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
    std::unique_ptr<app::Program> program;
    std::unique_ptr<app::ProgramWindows> windows;
    SkinnedMainWindow* main = nullptr;
};

std::string Describe(const std::map<QString, QRect>& frames) {
    std::string out;
    for (const auto& [name, r] : frames)
        out += QString("%1 %2,%3 %4x%5; ")
                   .arg(name)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .toStdString();
    return out;
}

TEST_F(PlacementTest, FirstOpeningsApartOnScreenAndThreeSessionsKeepEveryFrame) {
    for (const char* skin : {"default/default.tsk", "slate/slate.tsk"}) {
        SCOPED_TRACE(skin);
        QFile::remove(ini);  // a fresh settings file
        platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/" + skin);
        const QRect screen(0, 0, 1920, 1080);
        std::map<QString, QRect> first;
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(run);
            Start();
            const std::map<QString, QRect> frames = OpenAll();
            ASSERT_EQ(frames.size(), 7u);
            if (run == 1) {
                first = frames;
                for (const auto& [name, r] : frames) {
                    EXPECT_TRUE(screen.contains(r)) << name.toStdString() << ": " << Describe(frames);
                    for (const auto& [other, o] : frames) {
                        if (other <= name) continue;
                        EXPECT_FALSE(r.intersects(o)) << name.toStdString() << " over "
                                                      << other.toStdString() << ": "
                                                      << Describe(frames);
                    }
                }
            } else {
                for (const auto& [name, r] : frames) {
                    if (name == "converter") {
                        // Not remembered: every opening is a first one.
                        EXPECT_TRUE(screen.contains(r)) << Describe(frames);
                        for (const auto& [other, o] : frames)
                            EXPECT_TRUE(other == name || !r.intersects(o))
                                << "converter over " << other.toStdString() << ": "
                                << Describe(frames);
                        continue;
                    }
                    const QRect& was = first[name];
                    EXPECT_LE(std::abs(r.x() - was.x()), 1) << name.toStdString() << ": "
                                                            << Describe(frames);
                    EXPECT_LE(std::abs(r.y() - was.y()), 1) << name.toStdString() << ": "
                                                            << Describe(frames);
                }
            }
            End();
        }
    }
}

// Remembered places (in twips, 15 to the pixel) come back as the frame's,
// session after session; one whose title strip lies under the main window
// is moved out from under it, and one off every screen onto the screen.
TEST_F(PlacementTest, RememberedFramesComeBackAndBadOnesAreMended) {
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/slate/slate.tsk");
    const struct {
        const char* section;
        const char* name;
        QPoint at;
    } stored[] = {
        {"Main", "main", {600, 40}},        {"Option", "options", {199, 180}},
        {"Equalizer", "equaliser", {1200, 40}}, {"Tag", "tags", {1200, 600}},
        {"Lyrics", "lyrics", {40, 700}},
    };
    for (const auto& s : stored) {
        platform::IniWriteString(ini, s.section, "X", QString::number(s.at.x() * 15));
        platform::IniWriteString(ini, s.section, "Y", QString::number(s.at.y() * 15));
    }
    // The playlist's title strip under the main window; nothing on screen
    // at the lyrics' stored height.
    platform::IniWriteString(ini, "List", "X", QString::number(640 * 15));
    platform::IniWriteString(ini, "List", "Y", QString::number(60 * 15));
    platform::IniWriteString(ini, "Lyrics", "Y", QString::number(5000 * 15));
    std::map<QString, QRect> first;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Start();
        const std::map<QString, QRect> frames = OpenAll();
        ASSERT_EQ(frames.size(), 7u);
        if (run == 1) {
            first = frames;
            for (const auto& s : stored) {
                if (QString(s.name) == "lyrics") continue;
                EXPECT_EQ(frames.at(s.name).topLeft(), s.at) << s.name << ": " << Describe(frames);
            }
            const QRect main = frames.at("main");
            const QRect list = frames.at("playlist");
            EXPECT_FALSE(main.intersects(QRect(list.x(), list.y(), list.width(), 24)))
                << Describe(frames);
            EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(frames.at("lyrics"))) << Describe(frames);
        }
        for (const auto& [name, r] : frames) {
            EXPECT_LE((r.topLeft() - first[name].topLeft()).manhattanLength(), 1)
                << name.toStdString() << ": " << Describe(frames);
        }
        End();
    }
}

// A real drag of the main window (xdotool, moved by openbox) takes the
// playlist and equaliser docked to it along, and the next session brings
// them back docked; the settings keep the arrangement itself (the offsets
// from the main window), so a window closed while docked and a main window
// stored elsewhere keep it too.
TEST_F(PlacementTest, DockedWindowsFollowAMainWindowDragAndStayDocked) {
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
    platform::IniWriteString(ini, "Main", "X", QString::number(300 * 15));
    platform::IniWriteString(ini, "Main", "Y", QString::number(100 * 15));
    Start();
    QWidget* list = Window(SecondaryWindow::List);
    QWidget* eq = Window(SecondaryWindow::Equalizer);
    ASSERT_TRUE(list && eq);
    list->show();
    ASSERT_TRUE(WaitUntil([&] { return !XFrame(list).isEmpty() && !XFrame(main).isEmpty(); }));
    main->MenuMainClick(11);
    ASSERT_TRUE(WaitUntil([&] { return !XFrame(eq).isEmpty(); }));
    const QRect main0 = XFrame(main);
    // The playlist on the main window's right and the equaliser below the
    // playlist (docked to the main window through it).
    const QPoint spot(main0.x() + main0.width(), main0.y());
    // Qt learns the frames' sizes a little after the windows map; a move
    // before that would place the client area.
    ASSERT_TRUE(WaitUntil([&] {
        return list->frameGeometry() != list->geometry() && eq->frameGeometry() != eq->geometry();
    }));
    const QPoint aside(1200, 800);  // out of the way first
    eq->move(aside);
    ASSERT_TRUE(WaitUntil([&] { return XFrame(eq).topLeft() == aside; }))
        << "equaliser at " << XFrame(eq).x() << "," << XFrame(eq).y() << " qt " << eq->x() << ","
        << eq->y() << " main " << main0.x() << "," << main0.y();
    list->move(spot);
    ASSERT_TRUE(WaitUntil([&] { return XFrame(list).topLeft() == spot; }))
        << "playlist at " << XFrame(list).x() << "," << XFrame(list).y();
    const QPoint under(spot.x(), spot.y() + XFrame(list).height());
    eq->move(under);
    ASSERT_TRUE(WaitUntil([&] { return XFrame(eq).topLeft() == under; }));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    const QRect m0 = XFrame(main), l0 = XFrame(list), e0 = XFrame(eq);
    auto touching = [](const QRect& a, const QRect& b) {
        return platform::Docked({a.x(), a.y(), a.width(), a.height()},
                                {b.x(), b.y(), b.width(), b.height()});
    };
    ASSERT_TRUE(touching(l0, m0)) << "playlist " << l0.x() << "," << l0.y();
    ASSERT_TRUE(touching(e0, m0) || touching(e0, l0)) << "equaliser " << e0.x() << "," << e0.y();

    const QPoint delta = DragMain({200, 150});
    ASSERT_GT(delta.x(), 100) << "main at " << XFrame(main).x() << "," << XFrame(main).y();
    ASSERT_GT(delta.y(), 75);
    EXPECT_TRUE(WaitUntil([&] {
        return XFrame(list).topLeft() == l0.topLeft() + delta &&
               XFrame(eq).topLeft() == e0.topLeft() + delta;
    })) << "playlist " << XFrame(list).x() << "," << XFrame(list).y() << " equaliser "
        << XFrame(eq).x() << "," << XFrame(eq).y();
    End();

    ASSERT_NO_FATAL_FAILURE(StartWithListAndEqualiser(&list, &eq));
    EXPECT_EQ(XFrame(main).topLeft(), m0.topLeft() + delta);
    EXPECT_EQ(XFrame(list).topLeft(), l0.topLeft() + delta);
    EXPECT_EQ(XFrame(eq).topLeft(), e0.topLeft() + delta);
    const QPoint listOffset = l0.topLeft() - m0.topLeft(), eqOffset = e0.topLeft() - m0.topLeft();

    // A docked window closed before a drag comes back docked where the main
    // window went.
    eq->hide();
    QCoreApplication::processEvents();
    const QPoint moved = DragMain({-150, 100});
    ASSERT_GT(moved.manhattanLength(), 100);
    EXPECT_TRUE(WaitUntil([&] { return XFrame(list).topLeft() == XFrame(main).topLeft() + listOffset; }));
    main->MenuMainClick(11);
    ASSERT_TRUE(WaitUntil([&] { return !XFrame(eq).isEmpty(); }));
    EXPECT_EQ(XFrame(eq).topLeft(), XFrame(main).topLeft() + eqOffset);
    eq->hide();  // closed when the session ends
    End();
    EXPECT_EQ(platform::IniReadString(ini, "Dock", "List", {}),
              QString("%1,%2").arg(listOffset.x()).arg(listOffset.y()));
    EXPECT_EQ(platform::IniReadString(ini, "Dock", "Equalizer", {}),
              QString("%1,%2").arg(eqOffset.x()).arg(eqOffset.y()));
    EXPECT_EQ(platform::IniReadString(ini, "Dock", "Tag", "<none>"), "<none>");  // never docked

    // The arrangement is the settings' own: with the main window stored
    // elsewhere the docked windows open beside it there, and follow it.
    const QPoint elsewhere(700, 250);
    platform::IniWriteString(ini, "Main", "X", QString::number(elsewhere.x() * 15));
    platform::IniWriteString(ini, "Main", "Y", QString::number(elsewhere.y() * 15));
    ASSERT_NO_FATAL_FAILURE(StartWithListAndEqualiser(&list, &eq));
    ASSERT_EQ(XFrame(main).topLeft(), elsewhere);
    EXPECT_EQ(XFrame(list).topLeft(), elsewhere + listOffset);
    EXPECT_EQ(XFrame(eq).topLeft(), elsewhere + eqOffset);
    const QPoint again = DragMain({120, 80});
    ASSERT_GT(again.manhattanLength(), 100);
    EXPECT_TRUE(WaitUntil([&] {
        return XFrame(list).topLeft() == elsewhere + again + listOffset &&
               XFrame(eq).topLeft() == elsewhere + again + eqOffset;
    })) << "playlist " << XFrame(list).x() << "," << XFrame(list).y() << " equaliser "
        << XFrame(eq).x() << "," << XFrame(eq).y();
}

// Another skin gives the main window another size: the playlist docked
// below it and the equaliser docked on its right stay docked to the new
// edges, and come back so in the next session.
TEST_F(PlacementTest, DockedWindowsKeepToTheMainWindowsEdgesAcrossASkinChange) {
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
    platform::IniWriteString(ini, "Main", "X", QString::number(300 * 15));
    platform::IniWriteString(ini, "Main", "Y", QString::number(100 * 15));
    Start();
    QWidget* list = Window(SecondaryWindow::List);
    QWidget* eq = Window(SecondaryWindow::Equalizer);
    ASSERT_TRUE(list && eq);
    list->show();
    main->MenuMainClick(11);
    ASSERT_TRUE(WaitUntil([&] {
        return !XFrame(list).isEmpty() && !XFrame(eq).isEmpty() && !XFrame(main).isEmpty() &&
               list->frameGeometry() != list->geometry() && eq->frameGeometry() != eq->geometry();
    }));
    const QRect m0 = XFrame(main);
    const QPoint below(m0.x(), m0.y() + m0.height()), right(m0.x() + m0.width(), m0.y());
    list->move(below);
    eq->move(right);
    ASSERT_TRUE(WaitUntil([&] {
        return XFrame(list).topLeft() == below && XFrame(eq).topLeft() == right;
    })) << "playlist " << XFrame(list).x() << "," << XFrame(list).y() << " equaliser "
        << XFrame(eq).x() << "," << XFrame(eq).y();

    // The skin menu's entry for slate, as a user picks it.
    int slate = -1;
    for (int i = 0; main->SkinNameItem(i) != nullptr; ++i)
        if (main->SkinNameItem(i)->text().compare("slate", Qt::CaseInsensitive) == 0) slate = i;
    ASSERT_GE(slate, 0);
    main->SkinNameClick(slate);
    QRect m1;
    ASSERT_TRUE(WaitUntil([&] {
        m1 = XFrame(main);
        return m1.size() != m0.size() && !m1.isEmpty();
    }));
    auto keptToEdges = [&] {
        const QRect m = XFrame(main);
        return XFrame(list).topLeft() == QPoint(m.x(), m.y() + m.height()) &&
               XFrame(eq).topLeft() == QPoint(m.x() + m.width(), m.y());
    };
    EXPECT_TRUE(WaitUntil(keptToEdges))
        << "main " << m1.x() << "," << m1.y() << " " << m1.width() << "x" << m1.height()
        << "; playlist " << XFrame(list).x() << "," << XFrame(list).y() << " equaliser "
        << XFrame(eq).x() << "," << XFrame(eq).y();
    End();

    ASSERT_NO_FATAL_FAILURE(StartWithListAndEqualiser(&list, &eq));
    EXPECT_TRUE(keptToEdges()) << "playlist " << XFrame(list).x() << "," << XFrame(list).y()
                               << " equaliser " << XFrame(eq).x() << "," << XFrame(eq).y();
}

}  // namespace
}  // namespace quorvex::testing
