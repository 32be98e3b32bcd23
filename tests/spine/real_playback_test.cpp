// The player over the real libraries: an MP3 through libvbmp3, a MIDI file
// and a WMA through libmci, played to the qtest ALSA device (paced at 4x
// real time) with a file PCM capturing what was played; the busy device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "alsa_test_config.h"
#include "platform/mci_media_control.h"
#include "player/player.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::player;

class RealPlayback : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestApp();
        dir_ = new QTemporaryDir;
        config_ = new AlsaTestConfig(WriteAlsaTestConfig(dir_->path().toStdString()));
        setenv("QUORVEX_ALSA_DEVICE", "qtest_quick_capture", 1);
    }
    static void TearDownTestSuite() {
        delete config_;
        delete dir_;
    }
    void SetUp() override {
        QString why;
        decoder = LoadRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable yet: " << why.toStdString();
        decoder->init();
        player = std::make_unique<Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        QFile::remove(QString::fromStdString(config_->quickCapturePath));
    }
    void TearDown() override {
        if (!decoder) return;
        player->StopTrack();
        player->mci().sendString("close MediaFile");
        decoder->close();
        decoder->free();
    }
    QString Path(const QString& name) { return dir_->path() + '/' + name; }
    // Runs the monitor once every 100 ms until the player leaves state 1
    // or the time is up.
    void MonitorUntilStopped(int ms) {
        QDeadlineTimer deadline(ms);
        while (player->state().PlayState == kPlaying && !deadline.hasExpired()) {
            QThread::msleep(100);
            player->PlaybackMonitorTick();
        }
    }
    // Bytes captured by the file PCM and whether any sample is non-zero.
    std::pair<qint64, bool> Captured() {
        QFile f(QString::fromStdString(config_->quickCapturePath));
        if (!f.open(QIODevice::ReadOnly)) return {0, false};
        const QByteArray data = f.readAll();
        return {data.size(), data.count('\0') != data.size()};
    }
    void ExpectSound() {
        const auto [bytes, audible] = Captured();
        EXPECT_GT(bytes, 10000);
        EXPECT_TRUE(audible);
    }

    static QTemporaryDir* dir_;
    static AlsaTestConfig* config_;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    platform::MciMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    std::unique_ptr<Player> player;
};

QTemporaryDir* RealPlayback::dir_ = nullptr;
AlsaTestConfig* RealPlayback::config_ = nullptr;

TEST_F(RealPlayback, Mp3PlaysToTheEndAndStops) {
    const QString mp3 = Path("tone.mp3");
    ASSERT_TRUE(MakeMp3(mp3, 3, "Tone Title", "Tone Artist"));
    player->state().CurrentFile = mp3;
    player->LoadTrack();
    EXPECT_EQ(player->state().PlayState, kStopped);
    EXPECT_EQ(player->state().FileType % 100, kTypeMp3);
    EXPECT_EQ(view.labels[0], "Tone Title");
    EXPECT_EQ(view.labels[1], "Tone Artist");
    EXPECT_EQ(view.labels[3], "00:03");
    EXPECT_EQ(view.labels[4], "128");
    EXPECT_EQ(view.labels[5], "44.1");
    EXPECT_EQ(view.labels[7], "MP3");
    player->PlayTrack();
    ASSERT_EQ(player->state().PlayState, kPlaying);
    MonitorUntilStopped(10000);
    EXPECT_EQ(player->state().PlayState, kStopped);
    EXPECT_EQ(view.labels[6], "STOP");
    ExpectSound();
}

TEST_F(RealPlayback, RepeatPlaysTheTrackAgainFromItsStart) {
    const QString mp3 = Path("repeat.mp3");
    ASSERT_TRUE(MakeMp3(mp3, 1, "Again", "And Again"));
    player->state().CurrentFile = mp3;
    player->state().PlayMode = kRepeat;
    player->state().TrackFromList = 1;
    player->LoadTrack();
    player->PlayTrack();
    // The passes join in one stream (a device opened anew would start its
    // capture file again): every track length of sound heard is one more
    // pass begun.
    constexpr qint64 kTrackBytes = 44100 * 4;
    int passes = 1;
    qint64 last = 0, before = 0;
    QDeadlineTimer deadline(8000);
    while (passes < 3 && !deadline.hasExpired()) {
        QThread::msleep(50);
        player->PlaybackMonitorTick();
        const qint64 now = Captured().first;
        if (now < last) before += last;
        last = now;
        passes = 1 + static_cast<int>((before + now) / kTrackBytes);
    }
    EXPECT_GE(passes, 3);
    EXPECT_EQ(player->state().PlayState, kPlaying);
}

TEST_F(RealPlayback, BusyDeviceWaitsThenPlaysOnceFreed) {
    const QString mp3 = Path("busy.mp3");
    ASSERT_TRUE(MakeMp3(mp3, 2, "Busy", "Device"));
    const int fd = open(config_->lockPath.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    player->state().CurrentFile = mp3;
    player->LoadTrack();
    player->PlayTrack();
    EXPECT_EQ(player->state().PlayState, kWaiting);
    EXPECT_EQ(view.labels[6], "WAIT");
    EXPECT_TRUE(player->timers().Timer5.isActive());
    flock(fd, LOCK_UN);
    close(fd);
    // Timer5's next tick (at most a second away) starts playback.
    QDeadlineTimer deadline(2500);
    while (player->state().PlayState != kPlaying && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(player->state().PlayState, kPlaying);
    EXPECT_FALSE(player->timers().Timer5.isActive());
}

TEST_F(RealPlayback, MidiPlaysThroughTheSequencer) {
    const QString mid = Path("tune.mid");
    ASSERT_TRUE(MakeMidi(mid, 4));
    player->state().CurrentFile = mid;
    player->LoadTrack();
    ASSERT_EQ(player->state().PlayState, kStopped) << view.labels[6].toStdString();
    EXPECT_EQ(view.labels[7], "MIDI");
    EXPECT_EQ(player->state().TrackLenSec, 2);
    EXPECT_EQ(view.labels[1], "tune.mid");
    player->PlayTrack();
    ASSERT_EQ(player->state().PlayState, kPlaying);
    MonitorUntilStopped(10000);
    EXPECT_EQ(player->state().PlayState, kStopped);
    ExpectSound();
}

TEST_F(RealPlayback, WmaPausesSeeksAndStops) {
    const QString wma = Path("tone.wma");
    ASSERT_TRUE(MakeWma(wma, 8));
    player->state().CurrentFile = wma;
    player->LoadTrack();
    ASSERT_EQ(player->state().PlayState, kStopped) << view.labels[6].toStdString();
    EXPECT_EQ(view.labels[7], "WMA");
    EXPECT_EQ(player->state().TrackLenSec, 8);
    EXPECT_EQ(view.labels[0], "no title");
    player->PlayTrack();
    ASSERT_EQ(player->state().PlayState, kPlaying);
    QThread::msleep(300);
    player->TogglePause();
    EXPECT_EQ(player->state().PlayState, kPaused);
    player->SeekToPosition(75, 100);  // 6 s; media control plays on from there
    player->TogglePause();
    QThread::msleep(300);
    player->PlaybackMonitorTick();
    EXPECT_GE(player->state().PlayPosSec, 6);
    player->StopTrack();
    EXPECT_EQ(player->state().PlayState, kStopped);
    ExpectSound();
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// What the display, the caption and the tray tip (trackTitleChanged) say
// after a good track when the next file is missing or cannot be decoded.
TEST_F(RealPlayback, FilesThatCannotPlayNameThemselvesAndClearTheTitle) {
    const QString good = Path("good.mp3");
    ASSERT_TRUE(MakeMp3(good, 2, "Good Title", "Good Artist"));
    QFile junk(Path("junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    junk.write(noise);
    junk.close();
    struct Case {
        QString file;
        QString line;
    } cases[] = {
        {Path("gone.mp3"), QString::fromUtf8("見つかりません: gone.mp3")},
        {Path("junk.mp3"), QString::fromUtf8("再生できません: junk.mp3")},
    };
    for (const Case& c : cases) {
        player->state().CurrentFile = good;
        player->LoadTrack();
        player->PlayTrack();
        ASSERT_EQ(player->state().PlayState, kPlaying);
        QString title = "unset";
        auto tip = QObject::connect(player.get(), &Player::trackTitleChanged,
                                    [&](const QString& t, const QString&) { title = t; });
        player->StopTrack();
        player->state().CurrentFile = c.file;
        player->LoadTrack();
        player->PlayTrack();
        QObject::disconnect(tip);
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(player->state().PlayState, kError);
        EXPECT_EQ(view.labels[6], "ERROR");
        EXPECT_EQ(view.labels[1], c.line);
        EXPECT_NE(view.labels[0], "Good Title");
        EXPECT_TRUE(title.isEmpty()) << title.toStdString();
    }
}

}  // namespace
}  // namespace quorvex::testing
