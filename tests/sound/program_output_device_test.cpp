// The output device through the whole program on a private PulseAudio
// server with two null sinks: the choice read from Quorvex.ini sends the
// track to the second sink only and the volume bar to that sink's volume;
// the second sink unloaded while a track plays gives the message of our own
// (naming the sink's description) while the track plays on through the
// default sink, without a hang or a failure; the options window then lists
// the sinks by description and the choice as missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fstream>

#include "app/program.h"
#include "app/program_windows.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/mci_media_control.h"
#include "platform/profile.h"
#include "player/player.h"
#include "pulse_server.h"
#include "settings/form_opt.h"
#include "settings/output_choice_row.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"
#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {
namespace {

constexpr int kRate = PrivatePulseServer::kRate;

QString Pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int SinkPercent(const QString& sink) {
    const QString text = Pactl({"get-sink-volume", sink});
    const int at = text.indexOf('/');
    return at < 0 ? -1 : text.mid(at + 1).section('%', 0, 0).trimmed().toInt();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// Frames of sound in a recording: the sinks' volumes are turned down, and a
// null sink's silence is exact zeros.
long LoudFrames(const std::vector<int16_t>& lr) {
    constexpr long kWin = kRate / 100;
    long loud = 0;
    for (long w = 0; (w + 1) * kWin <= static_cast<long>(lr.size() / 2); ++w)
        if (fixtures::Rms(lr, static_cast<size_t>(w * kWin), kWin, 0) > 50) loud += kWin;
    return loud;
}

template <typename W>
W* TopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<W*>(w)) return m;
    return nullptr;
}

TEST(ProgramOutputDevice, TheChosenSinkHoldsTheTrackAndItsLossFallsBackWithAMessage) {
    TestApp();
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    const int module = server.AddNullSink("second", "テスト出力 B", &why);
    ASSERT_GE(module, 0) << why;
    unsetenv("QUORVEX_ALSA_DEVICE");
    Pactl({"set-sink-volume", "nullsink", "50%"});
    Pactl({"set-sink-volume", "second", "50%"});

    QTemporaryDir home;
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
    const QString ini = home.path() + "/Quorvex.ini";
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
    platform::IniWriteString(ini, "Option", "OutputDevice", "pulse:second");
    const QString shortTone = home.path() + "/short.wav", longTone = home.path() + "/long.wav";
    fixtures::WriteAll(shortTone.toStdString(),
                       fixtures::Wave(fixtures::Tone(440, 0.4, kRate), kRate, kRate, 2, 16));
    fixtures::WriteAll(longTone.toStdString(),
                       fixtures::Wave(fixtures::Tone(440, 0.4, kRate), 4 * kRate, kRate, 2, 16));

    QString reason;
    std::unique_ptr<platform::Vbmp3Decoder> decoder = LoadRealDecoder(&reason);
    ASSERT_TRUE(decoder) << reason.toStdString();
    platform::MciMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
    {
        app::Program program(*decoder, mci, startView);
        app::ProgramWindows windows(program, shell);
        program.Load({});
        player::Player& p = program.player();
        auto* main = TopLevel<mainwindow::SkinnedMainWindow>();
        ASSERT_NE(main, nullptr);

        // The volume bar drives the chosen sink only.
        mainwindow::PicturePanel* bar = main->Picture10();
        ASSERT_TRUE(bar->isEnabled());
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 42));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, 42));
        EXPECT_EQ(p.shared().VolumePercent, 30);
        EXPECT_TRUE(WaitFor([] { return SinkPercent("second") == 30; }, 5000)) << SinkPercent("second");
        EXPECT_EQ(SinkPercent("nullsink"), 50);

        auto play = [&](const QString& file) {
            p.state().CurrentFile = file;
            p.LoadTrack();
            p.PlayTrack();
            ASSERT_EQ(p.state().PlayState, player::kPlaying);
        };
        auto first = server.Record("first.raw");
        auto second = server.Record("second.raw", "second");
        play(shortTone);
        EXPECT_TRUE(WaitFor([&] { return p.state().PlayState == player::kStopped; }, 10000));
        EXPECT_GT(LoudFrames(second.Stop()), kRate * 8 / 10);
        EXPECT_EQ(LoudFrames(first.Stop()), 0);
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join('\n').toStdString();

        // The sink goes a second into the long tone.
        auto rest = server.Record("rest.raw");
        play(longTone);
        QThread::msleep(1000);
        ASSERT_TRUE(server.UnloadModule(module));
        const QString said = QStringLiteral("Quorvex|出力先 テスト出力 B が見つかりません。自動で再生します。|2");
        EXPECT_TRUE(WaitFor([&] { return shell.messages.contains(said); }, 5000))
            << shell.messages.join('\n').toStdString();
        EXPECT_EQ(p.state().PlayState, player::kPlaying);
        EXPECT_TRUE(WaitFor([&] { return p.state().PlayState != player::kPlaying; }, 10000));
        EXPECT_EQ(p.state().PlayState, player::kStopped) << "the loss is not a playback error";
        EXPECT_GT(LoudFrames(rest.Stop()), kRate * 15 / 10);
        EXPECT_EQ(shell.messages.size(), 1);

        // The options window lists the sinks left by description, and the
        // choice in force as missing.
        auto* options = TopLevel<settings::FormOpt>();
        ASSERT_NE(options, nullptr);
        options->ShowPage(4);
        options->show();
        auto* row = options->findChild<settings::OutputChoiceRow*>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Box()->currentText(), "テスト出力 B (見つかりません)");
        EXPECT_EQ(row->Box()->currentData().toString(), "pulse:second");
        EXPECT_GE(row->Box()->findText("Null Output"), 1);
        options->hide();
        program.Unload();
    }
    qunsetenv("QUORVEX_HOME");
}

}  // namespace
}  // namespace quorvex::testing
