// Every input of a transport command (skin button, control panel, hot key,
// tray menu item, MPRIS call) reaches the player's one command: each leaves
// the player, the engine and the lists exactly as calling the slot does.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "app/mpris_model.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "settings/option_handlers.h"
#include "tests/fakes/fake_shell.h"
#include "tests/mainwindow/fakes.h"
#include "tests/spine/player_fixture.h"

namespace quorvex::testing {
namespace {

using mainwindow::SkinnedMainWindow;

// What a command changes, as seen from outside the player.
struct Effect {
    int16_t playState, trackFromList, pitchMode;
    QStringList engineCalls;
    int nexts, previouses;
    QString status;
    bool operator==(const Effect& o) const {
        return playState == o.playState && trackFromList == o.trackFromList &&
               pitchMode == o.pitchMode && engineCalls == o.engineCalls && nexts == o.nexts &&
               previouses == o.previouses && status == o.status;
    }
};

std::ostream& operator<<(std::ostream& os, const Effect& e) {
    return os << "state " << e.playState << " list " << e.trackFromList << " pitch "
              << e.pitchMode << " next " << e.nexts << " prev " << e.previouses << " ["
              << e.engineCalls.join(",").toStdString() << "] " << e.status.toStdString();
}

class TransportInputsTest : public PlayerFixture {
  protected:
    TransportInputsTest() : host(player, shell), control(player) {
        home.WriteIni();
        const QString skin = home.WriteButtonSkin();
        settings::InstallOptionHandlers(player);
        window = std::make_unique<SkinnedMainWindow>(player, host);
        view = std::make_unique<mainwindow::MainViewAdapter>(*window);
        mainwindow::AttachMainWindow(player.hooks(), player, *window, *view);
        window->LoadSkin(skin);
        window->show();
        player.hooks().player.NextTrack = [this] { ++nexts; };
        player.hooks().player.PreviousTrack = [this] { ++previouses; };
        song = DecoderFile("a.mp3", {3, true, "T", "A", 128, 44100, 100});
    }

    // The state a command starts from: the song loaded and stopped, or
    // playing at high pitch, or paused.
    enum class From { Stopped, PlayingHighPitch, Paused };
    void Prepare(From from) {
        player.StopTrack();
        player.ResetSpeed();
        Load(song);
        if (from != From::Stopped) {
            player.PlayTrack();
            player.ToggleHighPitch();
        }
        if (from == From::Paused) player.TogglePause();
        player.state().TrackFromList = 7;  // neither 0, 1 nor 2: every command sets its own
        decoder.calls.clear();
        nexts = previouses = 0;
    }
    Effect Observe() {
        return {player.state().PlayState, player.state().TrackFromList, player.state().PitchMode,
                decoder.calls,          nexts,
                previouses,             window->mainLabel(6)->text()};
    }

    void SetPanelMode(bool on) {
        if (options.FormOpt.Check7.ticked() != on) window->MenuMain(1)->trigger();
    }
    void Button(int i) {
        SetPanelMode(false);
        QTest::mouseClick(window->cmdPicture(i), Qt::LeftButton, {}, QPoint(3, 3));
    }
    void Panel(Qt::MouseButton b, QPoint from, QPoint to) {
        SetPanelMode(true);
        QTest::mousePress(window->Picture5(), b, {}, from);
        QTest::mouseRelease(window->Picture5(), b, {}, to);
    }
    void HotKey(Qt::Key key) {
        QTest::keyPress(window.get(), key, Qt::AltModifier);
        QTest::keyRelease(window.get(), key, Qt::AltModifier);
    }
    void Tray(int i) { window->MenuTray(i)->trigger(); }

    mainwindow::testing::ProgramFolderFixture home;
    fakes::FakeShell shell;
    mainwindow::HostAdapter host;
    std::unique_ptr<SkinnedMainWindow> window;
    std::unique_ptr<mainwindow::MainViewAdapter> view;
    app::MprisControl control;
    QString song;
    int nexts = 0, previouses = 0;
};

TEST_F(TransportInputsTest, EveryInputOfACommandHasTheSlotsEffect) {
    using Input = std::pair<const char*, std::function<void()>>;
    struct Command {
        const char* name;
        From from;
        std::function<void()> slot;
        std::vector<Input> inputs;
    };
    const QPoint c(10, 8);
    const std::vector<Command> commands = {
        {"play", From::Stopped, [this] { player.PlayOrStop(); },
         {{"button", [this] { Button(0); }},
          {"panel click", [this, c] { Panel(Qt::LeftButton, c, c); }},
          {"Alt+Up", [this] { HotKey(Qt::Key_Up); }},
          {"tray", [this] { Tray(2); }},
          {"MPRIS Play", [this] { control.Play(); }},
          {"MPRIS PlayPause", [this] { control.PlayPause(); }}}},
        {"stop", From::PlayingHighPitch, [this] { player.Stop(); },
         {{"button", [this] { Button(0); }},
          {"panel click", [this, c] { Panel(Qt::LeftButton, c, c); }},
          {"Alt+Down", [this] { HotKey(Qt::Key_Down); }},
          {"tray", [this] { Tray(3); }},
          {"MPRIS Stop", [this] { control.Stop(); }}}},
        {"pause", From::PlayingHighPitch, [this] { player.PauseOrResume(); },
         {{"button", [this] { Button(1); }},
          {"panel right click", [this, c] { Panel(Qt::RightButton, c, c); }},
          {"MPRIS Pause", [this] { control.Pause(); }},
          {"MPRIS PlayPause", [this] { control.PlayPause(); }}}},
        {"resume", From::Paused, [this] { player.PauseOrResume(); },
         {{"button", [this] { Button(1); }},
          {"panel right click", [this, c] { Panel(Qt::RightButton, c, c); }},
          {"MPRIS Play", [this] { control.Play(); }},
          {"MPRIS PlayPause", [this] { control.PlayPause(); }}}},
        {"next", From::PlayingHighPitch, [this] { player.Next(); },
         {{"button", [this] { Button(3); }},
          {"panel drag right", [this, c] { Panel(Qt::LeftButton, c, c + QPoint(9, 0)); }},
          {"Alt+Right", [this] { HotKey(Qt::Key_Right); }},
          {"tray", [this] { Tray(4); }},
          {"MPRIS Next", [this] { control.Next(); }}}},
        {"previous", From::PlayingHighPitch, [this] { player.Previous(); },
         {{"button", [this] { Button(2); }},
          {"panel drag left", [this, c] { Panel(Qt::LeftButton, c + QPoint(9, 0), c); }},
          {"Alt+Left", [this] { HotKey(Qt::Key_Left); }},
          {"tray", [this] { Tray(5); }},
          {"MPRIS Previous", [this] { control.Previous(); }}}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        Prepare(command.from);
        const Effect before = Observe();
        command.slot();
        const Effect expected = Observe();
        ASSERT_FALSE(expected == before) << "the command changes nothing";
        for (const auto& [input, run] : command.inputs) {
            SCOPED_TRACE(input);
            Prepare(command.from);
            run();
            EXPECT_EQ(Observe(), expected);
        }
    }
}

// The tray's play starts the track again from its start whatever the
// state; the hot key plays only from stopped.
TEST_F(TransportInputsTest, PlayCommandsDifferOnlyWhereTheInputsDo) {
    Prepare(From::PlayingHighPitch);
    HotKey(Qt::Key_Up);
    EXPECT_TRUE(decoder.calls.isEmpty());
    Tray(2);
    EXPECT_EQ(decoder.count("play"), 1);
    EXPECT_EQ(player.state().TrackFromList, 1);
}

}  // namespace
}  // namespace quorvex::testing
