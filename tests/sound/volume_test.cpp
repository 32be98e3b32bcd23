// The volume bar over a fake mixer: the arithmetic, the set-up at start,
// presses and drags in Picture10 of the skinned main window (above and
// below the bar, master only or all devices), a missing mixer, and the bar
// following a change made outside the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/program_adapters.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "sound/sound_binding.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_mixer.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

using platform::MixerControl;
using platform::MixerLine;
using sound::BarFill;

TEST(VolumeArithmetic, PercentRawAndBar) {
    const MixerControl c65535{0, 0, 65535}, c65536{0, 0, 65536}, c100{0, 0, 100};
    EXPECT_EQ(sound::PercentOfRaw(32768, c65535), 50);
    EXPECT_EQ(sound::PercentOfRaw(0, c65535), 0);
    EXPECT_EQ(sound::PercentOfRaw(65535, c65535), 100);
    EXPECT_EQ(sound::PercentOfRaw(70000, c65535), 100);
    EXPECT_EQ(sound::PercentOfRaw(5, MixerControl{0, 0, 0}), 0);  // no range
    EXPECT_EQ(sound::RawOfPercent(30, c65536), 19661u);
    EXPECT_EQ(sound::RawOfPercent(50, c65535), 32768u);  // 32767.5, ties to even
    EXPECT_EQ(sound::RawOfPercent(100, c100), 100u);
    EXPECT_TRUE(sound::BarOfPercent(50, 60) == (BarFill{30, 30}));
    EXPECT_TRUE(sound::BarOfPercent(0, 60) == (BarFill{60, 0}));
    EXPECT_TRUE(sound::BarOfPercent(100, 60) == (BarFill{0, 60}));
    EXPECT_TRUE(sound::BarOfPercent(25, 30) == (BarFill{22, 8}));  // 7.5 rows: 8
    struct Drag {
        int y, h, percent;
        BarFill fill;
    } drags[] = {{-10, 60, 100, {0, 60}}, {0, 60, 100, {0, 60}}, {42, 60, 30, {42, 18}},
                 {30, 60, 50, {30, 30}},  {60, 60, 0, {60, 0}},   {500, 60, 0, {60, 0}},
                 {1, 8, 88, {1, 7}},      {5, 0, 0, {0, 0}}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.y);
        EXPECT_EQ(sound::PercentOfDrag(d.y, d.h), d.percent);
        EXPECT_TRUE(sound::BarOfDrag(d.y, d.h) == d.fill);
    }
}

class VolumeBarTest : public ::testing::Test {
  protected:
    VolumeBarTest()
        : player(decoder, mci, view, options),
          host(player, shell),
          window(player, host) {
        TestApp();
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        settings::InstallOptionHandlers(player);
        auto fake = std::make_unique<fakes::FakeMixer>();
        mixer = fake.get();
        mixer->lines[0] = fakes::FakeMixer::Line{65535, 32768};
        mixer->lines[1] = fakes::FakeMixer::Line{255, 255};
        mixer->lines[3] = fakes::FakeMixer::Line{100, 0};  // no CD line
        window.LoadSkin(home.path() + "/skin/default/default.tsk");
        sound = sound::AttachSound(player.hooks(), player, window, std::move(fake));
        window.show();
    }
    ~VolumeBarTest() override { qunsetenv("QUORVEX_HOME"); }

    void Start() { player.hooks().startup.SetUpMixer(); }
    mainwindow::PicturePanel* bar() { return window.Picture10(); }
    void Press(int y) { QTest::mousePress(bar(), Qt::LeftButton, {}, QPoint(1, y)); }
    void Move(int y, Qt::MouseButtons buttons = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(1, y), bar()->mapToGlobal(QPointF(1, y)),
                      Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar(), &e);
    }
    void Release(int y) { QTest::mouseRelease(bar(), Qt::LeftButton, {}, QPoint(1, y)); }
    // Rows of the bar drawn over its (transparent) cleared surface.
    int FilledRows() {
        const QImage& s = bar()->Surface();
        int rows = 0;
        for (int y = 0; y < s.height(); ++y) rows += qAlpha(s.pixel(0, y)) != 0;
        return rows;
    }
    QStringList Writes() const { return mixer->calls.filter("Write"); }

    bool app = (TestApp(), true);  // before the window
    QTemporaryDir home;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    fakes::FakeShell shell;
    settings::Options options;
    player::Player player;
    mainwindow::HostAdapter host;
    mainwindow::SkinnedMainWindow window;
    fakes::FakeMixer* mixer = nullptr;
    std::unique_ptr<sound::Sound> sound;
};

TEST_F(VolumeBarTest, StartShowsTheMasterVolumeFilledFromTheBottom) {
    ASSERT_EQ(bar()->height(), 60);
    Start();
    EXPECT_EQ(player.shared().VolumePercent, 50);
    EXPECT_NE(player.shared().MixerHandle, 0);
    EXPECT_TRUE(bar()->isEnabled());
    // The lower half shows the top rows of the fill picture.
    const QImage& s = bar()->Surface();
    EXPECT_EQ(s.pixel(0, 30), window.Picture11().pixel(0, 0));
    EXPECT_EQ(s.pixel(0, 59), window.Picture11().pixel(0, 29));
    EXPECT_NE(s.pixel(0, 29), window.Picture11().pixel(0, 0));
    EXPECT_TRUE(Writes().isEmpty());
}

TEST_F(VolumeBarTest, DragsAboveAndBelowTheBarAndAClickWithoutDragging) {
    Start();
    Press(-20);  // a press counts as a move: above the top is 100 %
    EXPECT_EQ(player.shared().VolumePercent, 100);
    EXPECT_EQ(mixer->lines[0]->value, 65535u);
    EXPECT_EQ(bar()->Surface().pixel(0, 0), window.Picture11().pixel(0, 0));
    Move(90);  // below the bottom: 0 %, the bar empties
    EXPECT_EQ(player.shared().VolumePercent, 0);
    EXPECT_EQ(mixer->lines[0]->value, 0u);
    EXPECT_EQ(FilledRows(), 0);
    Release(90);
    Move(10, Qt::NoButton);  // no button held: nothing
    EXPECT_EQ(player.shared().VolumePercent, 0);
    Press(15);
    Release(15);
    EXPECT_EQ(player.shared().VolumePercent, 75);
    EXPECT_EQ(mixer->lines[0]->value, 49151u);  // 65535 x 0.75
    EXPECT_EQ(bar()->Surface().pixel(0, 15), window.Picture11().pixel(0, 0));
    EXPECT_NE(bar()->Surface().pixel(0, 14), window.Picture11().pixel(0, 0));
    // "マスターボリューム": only the master line changed.
    for (const QString& w : Writes()) EXPECT_TRUE(w.startsWith("Write 0 ")) << w.toStdString();
    EXPECT_EQ(mixer->lines[1]->value, 255u);
}

TEST_F(VolumeBarTest, AllDevicesSetsTheSourceLinesThatExist) {
    options.FormOpt.VolOption.select(1);
    Start();
    Press(42);
    EXPECT_EQ(Writes(), QStringList({"Write 0 19660", "Write 1 76", "Write 3 30"}));
    Release(42);
}

TEST_F(VolumeBarTest, WithoutAMixerTheBarIsDisabledAndNothingIsReported) {
    struct Case {
        const char* name;
        std::function<void(fakes::FakeMixer&)> breakIt;
        bool handle;
    } cases[] = {
        {"no mixer", [](fakes::FakeMixer& m) { m.opens = false; }, false},
        {"no master line", [](fakes::FakeMixer& m) { m.lines[0].reset(); }, true},
        {"unreadable master", [](fakes::FakeMixer& m) { m.readable = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDecoder d;
        settings::Options o;
        player::Player p(d, mci, view, o);
        auto fake = std::make_unique<fakes::FakeMixer>();
        fake->lines[0] = fakes::FakeMixer::Line{65535, 100};
        c.breakIt(*fake);
        fakes::FakeMixer* m = fake.get();
        mainwindow::HostAdapter h(p, shell);
        mainwindow::SkinnedMainWindow w(p, h);
        w.LoadSkin(home.path() + "/skin/default/default.tsk");
        auto s = sound::AttachSound(p.hooks(), p, w, std::move(fake));
        p.hooks().startup.SetUpMixer();
        EXPECT_FALSE(w.Picture10()->isEnabled());
        EXPECT_EQ(p.shared().MixerHandle != 0, c.handle);
        EXPECT_TRUE(shell.messages.isEmpty());
        m->lines[0] = fakes::FakeMixer::Line{65535, 0};
        QTest::mousePress(w.Picture10(), Qt::LeftButton, {}, QPoint(1, 1));
        p.SetVolume(80);
        EXPECT_TRUE(m->calls.filter("Write").isEmpty());
    }
}

TEST_F(VolumeBarTest, SetVolumeWritesAsADragAndEveryChangeIsReported) {
    int reports = 0;
    QObject::connect(&player, &player::Player::volumeChanged, [&reports] { ++reports; });
    options.FormOpt.VolOption.select(1);
    Start();
    player.SetVolume(30);
    EXPECT_EQ(Writes(), QStringList({"Write 0 19660", "Write 1 76", "Write 3 30"}));
    EXPECT_EQ(player.shared().VolumePercent, 30);
    EXPECT_EQ(FilledRows(), 18);
    EXPECT_EQ(reports, 1);
    player.SetVolume(250);  // limited to the bar
    EXPECT_EQ(player.shared().VolumePercent, 100);
    EXPECT_EQ(mixer->lines[0]->value, 65535u);
    Press(30);
    Release(30);
    mixer->SetFromOutside(MixerLine::Master, 16384);
    EXPECT_EQ(reports, 4);
}

TEST_F(VolumeBarTest, TheBarFollowsAChangeMadeOutsideButNotDuringADrag) {
    Start();
    mixer->SetFromOutside(MixerLine::Master, 16384);
    EXPECT_EQ(player.shared().VolumePercent, 25);
    EXPECT_EQ(FilledRows(), 15);
    Press(30);
    mixer->SetFromOutside(MixerLine::Master, 65535);
    EXPECT_EQ(player.shared().VolumePercent, 50);
    EXPECT_EQ(FilledRows(), 30);
    Release(30);
    mixer->SetFromOutside(MixerLine::Master, 65535);
    EXPECT_EQ(player.shared().VolumePercent, 100);
    EXPECT_EQ(FilledRows(), 60);
}

TEST_F(VolumeBarTest, CloseMixerClosesItAndClearsTheHandle) {
    Start();
    player.hooks().shutdown.CloseMixer();
    EXPECT_EQ(mixer->calls.last(), "Close");
    EXPECT_EQ(player.shared().MixerHandle, 0);
    mixer->SetFromOutside(MixerLine::Master, 0);  // no longer followed
    EXPECT_EQ(player.shared().VolumePercent, 50);
}

TEST_F(VolumeBarTest, TheEqualizerWindowIsPlacedShownFromTheMenuHiddenAndUnloaded) {
    auto& g = options.FormGra.window;
    g.left = 1500;
    g.top = 3000;
    Start();
    QWidget* eqWindow = player.hooks().windows.Window(player::SecondaryWindow::Equalizer);
    ASSERT_EQ(eqWindow, &sound->window);
    EXPECT_EQ(eqWindow->pos(), QPoint(100, 200));
    EXPECT_FALSE(eqWindow->isVisible());
    window.MenuMainClick(11);  // "グライコ(&G)"
    EXPECT_TRUE(eqWindow->isVisible());
    // Its keys reach the main window's hot keys: Alt+Right is the next track.
    int next = 0;
    player.hooks().player.NextTrack = [&next] { ++next; };
    QTest::keyPress(eqWindow, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(next, 1);
    EXPECT_TRUE(player.shared().KeyLatch);
    QTest::keyRelease(eqWindow, Qt::Key_Right, Qt::AltModifier);
    EXPECT_FALSE(player.shared().KeyLatch);
    eqWindow->move(30, 45);
    player.hooks().shutdown.HideSecondaryWindows();
    EXPECT_FALSE(eqWindow->isVisible());
    EXPECT_EQ(g.left, 450);
    EXPECT_EQ(g.top, 675);
    EXPECT_TRUE(g.visible);
    player.shared().AppClosing = true;
    eqWindow->show();
    player.hooks().shutdown.UnloadSecondaryWindows();
    EXPECT_FALSE(eqWindow->isVisible());
}

}  // namespace
}  // namespace quorvex::testing
