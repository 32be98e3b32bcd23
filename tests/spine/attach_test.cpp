// Attaching a window to the program through player::Hooks: a window that
// takes a start-up step, a shut-down step it shares with another window and
// a timer tick, attached the way every window is.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/program.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

// A stand-in for a secondary window that keeps what reached it, with the
// step that was running at the time.
struct FakeLyricsWindow {
    explicit FakeLyricsWindow(const app::Program& program) : program(program) {}
    void Note(const QString& what) {
        const QStringList& steps = program.stepLog();
        log << what + " @ " + (steps.isEmpty() ? QString() : steps.last());
    }
    const app::Program& program;
    QWidget widget;
    QStringList log;
    int ticks = 0;
};

void AttachFakeLyricsWindow(player::Hooks& hooks, FakeLyricsWindow& w) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::Lyrics, &w.widget);
    hooks.startup.ArrangeLyrics = [&w] { w.Note("arrange"); };
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&w] { w.Note("lyrics hides"); });
    hooks.ticks.Lyrics = [&w] { ++w.ticks; };
}

class AttachTest : public ::testing::Test {
  protected:
    AttachTest() {
        TestApp();
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        program = std::make_unique<app::Program>(decoder, mci, view);
        lyrics = std::make_unique<FakeLyricsWindow>(*program);
    }
    ~AttachTest() override { qunsetenv("QUORVEX_HOME"); }

    QTemporaryDir home;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    std::unique_ptr<app::Program> program;
    std::unique_ptr<FakeLyricsWindow> lyrics;
};

TEST_F(AttachTest, WindowStepsRunAtTheirPlacesAndItsTimerTicks) {
    player::Hooks& hooks = program->hooks();
    // A window attached earlier hides first in the shared step.
    QStringList order;
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&order] { order << "list hides"; });
    AttachFakeLyricsWindow(hooks, *lyrics);
    player::AddStep(hooks.shutdown.HideSecondaryWindows,
                    [&order, this] { order << (lyrics->log.isEmpty() ? "" : lyrics->log.last()); });

    program->Load({});
    EXPECT_EQ(lyrics->log, QStringList({"arrange @ ArrangeLyrics"}));
    ASSERT_TRUE(hooks.windows.Window);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Lyrics), &lyrics->widget);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Tag), nullptr);

    // The player's Timer6 drives the window's tick.
    QTimer& timer6 = program->player().timers().Timer6;
    timer6.setInterval(1);
    timer6.start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return lyrics->ticks >= 2; }, 5000));

    program->Unload();
    EXPECT_FALSE(timer6.isActive());
    const int ticksAtEnd = lyrics->ticks;
    QTest::qWait(20);
    EXPECT_EQ(lyrics->ticks, ticksAtEnd);
    EXPECT_EQ(lyrics->log, QStringList({"arrange @ ArrangeLyrics", "lyrics hides @ hide windows"}));
    EXPECT_EQ(order, QStringList({"list hides", "lyrics hides @ hide windows"}));
}

TEST_F(AttachTest, TrayStartSkipsTheWindowsStartStep) {
    AttachFakeLyricsWindow(program->hooks(), *lyrics);
    int trays = 0;
    program->hooks().startup.StartInTray = [&trays] { ++trays; };
    program->Load({"/t"});
    EXPECT_EQ(trays, 1);
    EXPECT_TRUE(lyrics->log.isEmpty());
    program->Unload();
    EXPECT_EQ(lyrics->log, QStringList({"lyrics hides @ hide windows"}));
}

}  // namespace
}  // namespace quorvex::testing
