// The output device choice in the program over fakes: the volume bar's
// mixer follows the chosen device (and the bar goes off without one), a
// device the engines found missing is said once per count they report, and
// the mixer device that goes with each kind of id.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "mainwindow/program_adapters.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/output_devices.h"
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

class OutputDeviceTest : public ::testing::Test {
  protected:
    OutputDeviceTest() : player(decoder, mci, view, options), host(player, shell), window(player, host) {
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        settings::InstallOptionHandlers(player);
        auto fake = std::make_unique<fakes::FakeMixer>();
        mixer = fake.get();
        mixer->lines[0] = fakes::FakeMixer::Line{65535, 32768};
        window.LoadSkin(home.path() + "/skin/default/default.tsk");
        sound = sound::AttachSound(player.hooks(), player, window, std::move(fake));
        sound::AttachOutputDevice(player.hooks(), player, *sound, window, shell);
        window.show();
    }
    ~OutputDeviceTest() override { qunsetenv("QUORVEX_HOME"); }
    void Choose(const char* id) { options.FormOpt.OutputDevice.setText(QString::fromUtf8(id)); }
    QStringList Messages() {
        QCoreApplication::processEvents();
        return shell.messages;
    }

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

TEST_F(OutputDeviceTest, TheVolumeBarFollowsTheChosenDevice) {
    Choose("pulse:second");  // read from the settings, before the mixer opens
    EXPECT_EQ(decoder.outputDevice, "pulse:second");
    EXPECT_EQ(mci.outputDevice, "pulse:second");
    EXPECT_FALSE(mixer->open);
    player.hooks().startup.SetUpMixer();
    EXPECT_EQ(mixer->device, "pulse:second");
    EXPECT_EQ(mixer->calls.mid(0, 2), QStringList({"Device pulse:second", "Open"}));
    EXPECT_EQ(player.shared().VolumePercent, 50);

    // Another device: the mixer of its card, read afresh; the bar shows it.
    mixer->calls.clear();
    mixer->lines[0]->value = 65535 / 4;
    int redrawn = 0;
    QObject::connect(&player, &player::Player::volumeChanged, [&] { ++redrawn; });
    Choose("alsa:plughw:CARD=PCH,DEV=0");
    EXPECT_EQ(mixer->calls.mid(0, 3), QStringList({"Close", "Device hw:CARD=PCH", "Open"}));
    EXPECT_EQ(player.shared().VolumePercent, 25);
    EXPECT_EQ(redrawn, 1);
    EXPECT_TRUE(window.Picture10()->isEnabled());

    // A device without a mixer turns the bar off; one with a mixer back on.
    mixer->opens = false;
    Choose("alsa:hw:1,0");
    EXPECT_FALSE(window.Picture10()->isEnabled());
    EXPECT_FALSE(sound->volume.SetPercent(80));
    mixer->opens = true;
    Choose("");
    EXPECT_EQ(mixer->device, "default");
    EXPECT_TRUE(window.Picture10()->isEnabled());
    EXPECT_EQ(decoder.outputDevice, "");
}

TEST_F(OutputDeviceTest, AMissingDeviceIsSaidOncePerCountTheEnginesReport) {
    Choose("pulse:gone");
    decoder.outputFallbacks = 1;
    emit player.trackChanged();
    EXPECT_TRUE(shell.messages.isEmpty()) << "said from the event loop, not inside the player's call";
    const QString said = QStringLiteral("Quorvex|出力先 gone が見つかりません。自動で再生します。|2");
    EXPECT_EQ(Messages(), QStringList({said}));
    // The same count at the next ticks and tracks: nothing more.
    emit player.positionShown(3);
    emit player.trackChanged();
    EXPECT_EQ(Messages().size(), 1);
    // The media control found it missing too (a MIDI file played next).
    mci.fallbacks = 1;
    emit player.positionShown(4);
    EXPECT_EQ(Messages(), QStringList({said, said}));
}

TEST(OutputDeviceMixer, GoesWithEachKindOfId) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "default"},
        {"pulse:second", "pulse:second"},
        {"alsa:default", "default"},
        {"alsa:hw:CARD=PCH,DEV=3", "hw:CARD=PCH"},
        {"alsa:plughw:1,0", "hw:1"},
        {"alsa:file:/tmp/x", "default"},
        {"pulse:a b", "default"},
    };
    for (const auto& [id, device] : cases) EXPECT_EQ(platform::MixerDeviceFor(QString::fromUtf8(id)), device) << id;
    // A forced ALSA device keeps the mixer where it always was.
    qputenv("QUORVEX_ALSA_DEVICE", "null");
    EXPECT_EQ(platform::MixerDeviceFor(QStringLiteral("pulse:second")), "default");
    qunsetenv("QUORVEX_ALSA_DEVICE");
}

}  // namespace
}  // namespace quorvex::testing
