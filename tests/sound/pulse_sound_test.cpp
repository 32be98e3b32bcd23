// The mixer and the equaliser against a real sound server: a private
// PulseAudio server with a null sink, ALSA's "default" pointed at it
// through the pulse plugin. The volume bar of the program's own window sets
// the sink (read back with pactl) and follows pactl's changes; a slider
// moved while an MP3 plays is heard at once, without a gap, a click or a
// restart.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <fstream>

#include "app/program.h"
#include "app/program_windows.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/alsa_mixer.h"
#include "platform/mci_media_control.h"
#include "platform/profile.h"
#include "platform/random_source.h"
#include "player/player.h"
#include "pulse_server.h"
#include "settings/option_handlers.h"
#include "sound/equalizer.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"
#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {
namespace {

using platform::MixerLine;

// pactl with this process's server; its standard output.
QString Pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sink's volume in percent as pactl shows it (front-left), -1 unknown.
int SinkPercent() {
    const QString text = Pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    const int at = text.indexOf('/');
    return at < 0 ? -1 : text.mid(at + 1).section('%', 0, 0).trimmed().toInt();
}

// Runs the event loop until done() or ms have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

class PulseSound : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        const std::string conf = server.dir() + "/asound.conf";
        std::ofstream(conf) << server.AlsaDefaultThroughPulse();
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf).c_str(), 1);
        unsetenv("QUORVEX_ALSA_DEVICE");
    }
    PrivatePulseServer server;
};

TEST_F(PulseSound, AlsaMixerReadsWritesAndNoticesTheSinkVolume) {
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"});
    platform::AlsaMixer mixer;
    ASSERT_TRUE(mixer.Open());
    platform::MixerControl master;
    ASSERT_TRUE(mixer.GetControl(MixerLine::Master, &master));
    EXPECT_EQ(master.minimum, 0);
    EXPECT_EQ(master.maximum, 65536);
    uint32_t raw = 0;
    ASSERT_TRUE(mixer.ReadValue(master, &raw));
    EXPECT_EQ(raw, 26214u);  // 40 % of 65536
    // The server has no wave, CD or synthesizer lines.
    platform::MixerControl none;
    EXPECT_FALSE(mixer.GetControl(MixerLine::Cd, &none));
    EXPECT_FALSE(mixer.GetControl(MixerLine::Synth, &none));

    int notices = 0;
    mixer.onOutsideChange = [&] { ++notices; };
    ASSERT_TRUE(mixer.WriteValue(master, 19661));
    EXPECT_TRUE(WaitFor([] { return SinkPercent() == 30; }, 5000)) << SinkPercent();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(notices, 0);  // its own write is no outside change

    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "75%"});
    EXPECT_TRUE(WaitFor([&] { return notices > 0; }, 5000));
    ASSERT_TRUE(mixer.ReadValue(master, &raw));
    EXPECT_EQ(raw, 49152u);
    mixer.Close();
    EXPECT_FALSE(mixer.ReadValue(master, &raw));
}

// The process's CPU time in seconds.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The server ends while the mixer is open: its thread neither spins on the
// hung-up descriptors nor stays deaf once the server is back.
TEST_F(PulseSound, AlsaMixerOutlivesTheServerAndFindsItAgain) {
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"});
    platform::AlsaMixer mixer;
    ASSERT_TRUE(mixer.Open());
    platform::MixerControl master;
    ASSERT_TRUE(mixer.GetControl(MixerLine::Master, &master));
    int notices = 0;
    mixer.onOutsideChange = [&] { ++notices; };
    server.Kill();
    const double before = CpuSeconds();
    QThread::msleep(2000);  // the mixer's thread alone runs meanwhile
    EXPECT_LT(CpuSeconds() - before, 0.5) << "the mixer's thread spins";
    uint32_t raw = 0;
    ASSERT_TRUE(mixer.ReadValue(master, &raw));  // the last value seen
    EXPECT_EQ(raw, 26214u);
    EXPECT_TRUE(mixer.WriteValue(master, 19661));  // waits for the server

    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    EXPECT_TRUE(WaitFor([] { return SinkPercent() == 30; }, 10000)) << SinkPercent();
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "75%"});
    EXPECT_TRUE(WaitFor([&] { return notices > 0; }, 10000));
    ASSERT_TRUE(mixer.ReadValue(master, &raw));
    EXPECT_EQ(raw, 49152u);
}

TEST_F(PulseSound, NoServerMeansNoMixerAndNoWait) {
    server.Stop();
    platform::AlsaMixer mixer;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(mixer.Open());
    EXPECT_LT(t.elapsed(), 2500);
}

// The program's own main window: the bar at start, a drag to 30 %, and a
// change with pactl that moves the bar.
TEST_F(PulseSound, ProgramVolumeBarDrivesAndFollowsTheSink) {
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    QTemporaryDir home;
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
    platform::IniWriteString(home.path() + "/Quorvex.ini", "Main", "SkinName",
                             home.path() + "/skin/default/default.tsk");
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
    {
        app::Program program(decoder, mci, startView);
        app::ProgramWindows windows(program, shell);
        program.Load({});
        mainwindow::SkinnedMainWindow* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<mainwindow::SkinnedMainWindow*>(w)) main = m;
        ASSERT_NE(main, nullptr);
        mainwindow::PicturePanel* bar = main->Picture10();
        auto& sh = program.player().shared();
        ASSERT_TRUE(bar->isEnabled());
        EXPECT_EQ(sh.VolumePercent, 50);
        ASSERT_EQ(bar->height(), 60);

        // Pressed at 42 of 60 and dragged there: 30 %.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 42), bar->mapToGlobal(QPointF(1, 42)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, 42));
        EXPECT_EQ(sh.VolumePercent, 30);
        EXPECT_TRUE(WaitFor([] { return SinkPercent() == 30; }, 5000)) << SinkPercent();

        Pactl({"set-sink-volume", "@DEFAULT_SINK@", "80%"});
        ASSERT_TRUE(WaitFor([] { return SinkPercent() == 80; }, 5000)) << SinkPercent();
        EXPECT_TRUE(WaitFor([&] { return sh.VolumePercent == 80; }, 5000)) << sh.VolumePercent;
        int rows = 0;
        for (int y = 0; y < bar->Surface().height(); ++y) rows += qAlpha(bar->Surface().pixel(0, y)) != 0;
        EXPECT_EQ(rows, 48);
        program.Unload();
        EXPECT_EQ(sh.MixerHandle, 0);
    }
    qunsetenv("QUORVEX_HOME");
}

// Slider 4 (1 kHz) from 0 to +12 dB while a 1 kHz tone plays: louder by
// about four times within a fraction of a second, with no gap, no click and
// the position running on.
TEST_F(PulseSound, SliderMoveWhilePlayingIsHeardAtOnceWithoutAClickOrRestart) {
    constexpr int kRate = PrivatePulseServer::kRate;
    const std::string wav = server.dir() + "/tone.wav";
    const std::string mp3 = server.dir() + "/tone.mp3";
    fixtures::WriteAll(wav, fixtures::Wave(fixtures::Tone(1000, 0.1, kRate), 8 * kRate, kRate, 2, 16));
    ASSERT_TRUE(fixtures::Lame(wav, mp3, "-b 192"));
    QString why;
    std::unique_ptr<platform::Vbmp3Decoder> decoder = LoadRealDecoder(&why);
    ASSERT_TRUE(decoder) << why.toStdString();
    decoder->init();
    platform::MciMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player(*decoder, mci, view, options);
    player.hooks().player.LetEventsRun = [] {};
    settings::InstallOptionHandlers(player);
    platform::RandomSource random;
    sound::Equalizer eq(player, random);
    options.FormGra.Check4.setValue(1);

    auto rec = server.Record();
    player.state().CurrentFile = QString::fromStdString(mp3);
    player.state().TrackFromList = 0;
    player.LoadTrack();
    player.PlayTrack();
    ASSERT_EQ(player.state().PlayState, player::kPlaying);
    QThread::msleep(2000);
    int32_t before = 0;
    decoder->getState(&before);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(options.FormGra.VScroll[4].setValue(-12));  // +12 dB
    const double movedAt = clock.elapsed() / 1000.0;
    QThread::msleep(1500);
    int32_t after = 0;
    decoder->getState(&after);
    player.StopTrack();
    const std::vector<int16_t> heard = rec.Stop();
    decoder->close();
    decoder->free();

    EXPECT_GE(after, before + 1);  // not restarted: about 1.5 s later
    // 10 ms windows of the left channel from the first loud one.
    const size_t win = kRate / 100;
    std::vector<double> rms;
    size_t start = 0;
    while (start + win <= heard.size() / 2 && fixtures::Rms(heard, start, win, 0) < 500) start += win;
    for (size_t w = start; w + win <= heard.size() / 2; w += win) rms.push_back(fixtures::Rms(heard, w, win, 0));
    ASSERT_GT(rms.size(), 300u);
    // The track started 2 s before the move: windows 50..150 are the
    // plain tone; the boost is heard within 400 ms of the move and then
    // stays (windows up to 3.1 s from the start, before the stop).
    const double plain = rms[100];
    EXPECT_GT(plain, 1500);
    size_t louder = 0;
    for (size_t i = 150; i < rms.size() && louder == 0; ++i)
        if (rms[i] > 3 * plain) louder = i;
    ASSERT_GT(louder, 0u) << "never louder";
    const double heardAfter = (louder - 200) / 100.0 - movedAt;  // seconds after the move
    EXPECT_LT(heardAfter, 0.4) << "heard " << heardAfter << " s after the move";
    EXPECT_NEAR(rms[louder + 30] / plain, 3.98, 0.5);
    // No gap anywhere up to the stop; from half a second before the move
    // on (the track's own start is abrupt), no sample jump beyond the
    // boosted tone's own steepest step (2 pi f / rate x its amplitude).
    const size_t end = std::min(rms.size(), size_t{330});
    for (size_t i = 1; i < end; ++i) EXPECT_GT(rms[i], 0.7 * plain) << "gap at window " << i;
    const double peak = rms[louder + 30] * std::sqrt(2.0);
    const double steepest = peak * 2 * fixtures::kPi * 1000 / kRate;
    double worst = 0;
    for (size_t f = start + 150 * win; f < start + end * win; ++f)
        worst = std::max(worst, std::abs(static_cast<double>(heard[2 * f]) - heard[2 * (f - 1)]));
    EXPECT_LT(worst, 1.3 * steepest);
}

}  // namespace
}  // namespace quorvex::testing
