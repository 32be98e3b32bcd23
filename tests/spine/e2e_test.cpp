// The real quorvex binary, offscreen, in a program folder of its own:
// started with a file and "/p" it plays into a captured ALSA device, a
// second copy ends at once, SIGTERM runs the shut-down and the ini holds
// every key.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "alsa_test_config.h"
#include "platform/profile.h"
#include "tests/spine/real_media.h"

namespace quorvex::testing {
namespace {

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        QString why;
        if (!LoadRealDecoder(&why))
            GTEST_SKIP() << "decoder library not usable yet: " << why.toStdString();
        ASSERT_TRUE(QFile::link(BinDir() + "/libvbmp3.so", home.path() + "/libvbmp3.so"));
        config = WriteAlsaTestConfig(alsa.path().toStdString());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVEX_ALSA_DEVICE", "qtest_capture");
        env.insert("ALSA_CONFIG_PATH", qEnvironmentVariable("ALSA_CONFIG_PATH"));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    }
    QProcess* Start(const QStringList& args) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(BinDir() + "/quorvex", args);
        processes.emplace_back(p);
        return p;
    }
    // The bundled skins, as an installed program folder has them, and the
    // default skin remembered (no skin message at start).
    void LinkSkins() {
        ASSERT_TRUE(QFile::link(BinDir() + "/skin", home.path() + "/skin"));
        platform::IniWriteString(home.path() + "/Quorvex.ini", "Main", "SkinName",
                                 home.path() + "/skin/default/default.tsk");
    }
    qint64 CapturedBytes() { return QFileInfo(QString::fromStdString(config.capturePath)).size(); }

    QTemporaryDir home, alsa, runtime;
    AlsaTestConfig config;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(EndToEnd, PlaysUntilSigtermThenWritesTheSettings) {
    const QString song = home.path() + "/my song.mp3";
    ASSERT_TRUE(MakeMp3(song, 2, "E2E Title", "E2E Artist"));
    LinkSkins();
    // A list file from an earlier run, with CR LF line ends as written.
    const QString listFile = home.path() + "/Quorvex.m3u";
    const QByteArray list = "#ListA\r\n" + song.toUtf8() + "\r\n#ListC\r\n/gone/x.mp3\r\n";
    {
        QFile f(listFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    const QDateTime listTime = QFileInfo(listFile).lastModified();
    QProcess* player = Start({song, "/p", "/m1"});
    ASSERT_TRUE(player->waitForStarted(10000));

    // Sound arrives in the captured device while it plays in real time. In
    // REPEAT (/m1) the two-second track starts again, joined to the end of
    // the last pass in the same stream (a device opened anew would start
    // its capture file again): every track length heard is a restart.
    constexpr qint64 kTrackBytes = 2 * 44100 * 4;
    QDeadlineTimer deadline(15000);
    QByteArray samples;
    int restarts = 0;
    qint64 last = 0, earlier = 0;
    while ((samples.isEmpty() || restarts < 2) && !deadline.hasExpired()) {
        QThread::msleep(50);
        const qint64 now = CapturedBytes();
        if (now < last) earlier += last;
        last = now;
        restarts = static_cast<int>((earlier + now) / kTrackBytes);
        if (samples.isEmpty() && now >= 100000) {
            QFile capture(QString::fromStdString(config.capturePath));
            if (capture.open(QIODevice::ReadOnly)) samples = capture.read(100000);
        }
    }
    ASSERT_FALSE(samples.isEmpty()) << "no sound captured";
    EXPECT_NE(samples.count('\0'), samples.size());
    EXPECT_GE(restarts, 2) << "the track did not repeat";
    EXPECT_EQ(player->state(), QProcess::Running);

    // A second copy on the same folder ends at once and silently.
    QFile before(home.path() + "/Quorvex.ini");
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray iniBefore = before.readAll();
    QProcess* second = Start({song, "/p"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    QFile after(home.path() + "/Quorvex.ini");
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), iniBefore);  // the second copy wrote nothing

    ::kill(static_cast<pid_t>(player->processId()), SIGTERM);
    ASSERT_TRUE(player->waitForFinished(10000));
    EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player->exitCode(), 0);

    const QString ini = home.path() + "/Quorvex.ini";
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_EQ(platform::IniReadString(ini, "Main", "FileName", ""), song);
    EXPECT_EQ(platform::IniReadInt(ini, "Main", "PlayMode", -1), 1);
    EXPECT_EQ(platform::IniReadString(ini, "Equalizer", "1Eq", ""),
              "ROCK, 20, 50, 0,-20, 30, 10,-20, 50, 30, 10");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList sections;
    int keys = 0, dockKeys = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith('[')) {
            sections << QString::fromUtf8(line.trimmed());
        } else if (line.contains('=')) {
            ++(sections.value(sections.size() - 1) == "[Dock]" ? dockKeys : keys);
        }
    }
    // Last, a key for each window docked to the main window (a first opening
    // just below it is).
    if (sections.value(sections.size() - 1) == "[Dock]") sections.removeLast();
    EXPECT_LE(dockKeys, 5);
    EXPECT_EQ(sections,
              QStringList({"[Main]", "[List]", "[Option]", "[Lyrics]", "[Equalizer]", "[Tag]"}));
    EXPECT_EQ(keys, 66);  // every key but the five column keys
    // Only played: the list file is left as it was.
    QFile listAfter(listFile);
    ASSERT_TRUE(listAfter.open(QIODevice::ReadOnly));
    EXPECT_EQ(listAfter.readAll(), list);
    EXPECT_EQ(QFileInfo(listFile).lastModified(), listTime);
}

// A format the decoder plays through FFmpeg (its module found beside the
// library the program folder links to).
TEST_F(EndToEnd, PlaysAFlacFileLikeAnMp3) {
    const QString song = home.path() + "/lossless.flac";
    ASSERT_TRUE(MakeFlac(song, 2, "Flac Title", "Flac Artist"));
    LinkSkins();
    QProcess* player = Start({song, "/p"});
    ASSERT_TRUE(player->waitForStarted(10000));
    QDeadlineTimer deadline(15000);
    QByteArray samples;
    while (samples.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(50);
        if (CapturedBytes() >= 100000) {
            QFile capture(QString::fromStdString(config.capturePath));
            if (capture.open(QIODevice::ReadOnly)) samples = capture.read(100000);
        }
    }
    ASSERT_FALSE(samples.isEmpty()) << "no sound captured";
    EXPECT_NE(samples.count('\0'), samples.size());
    ::kill(static_cast<pid_t>(player->processId()), SIGTERM);
    ASSERT_TRUE(player->waitForFinished(10000));
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_EQ(platform::IniReadString(home.path() + "/Quorvex.ini", "Main", "FileName", ""), song);
}

TEST_F(EndToEnd, InterruptDuringAStartUpMessageStillShutsDown) {
    // No skin folder: the skin loader's message boxes wait for the user.
    QProcess* player = Start({});
    ASSERT_TRUE(player->waitForStarted(10000));
    QThread::msleep(1500);
    ::kill(static_cast<pid_t>(player->processId()), SIGINT);
    ASSERT_TRUE(player->waitForFinished(10000)) << "still running after SIGINT";
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home.path() + "/Quorvex.ini"));
}

}  // namespace
}  // namespace quorvex::testing
