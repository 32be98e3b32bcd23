// The real quorvex binary on a private session bus: playerctl (through
// the media-player interface) sees its status and metadata, moves it along
// a PROGRAM list and seeks; a second launch hands its file to the running
// copy and ends.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "alsa_test_config.h"
#include "platform/profile.h"
#include "pulse_server.h"
#include "x_session.h"
#include "tests/spine/real_media.h"
#include "tests/support/cover_media.h"

namespace quorvex::testing {
namespace {

class DesktopEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("playerctl").isEmpty())
            GTEST_SKIP() << "dbus-daemon or playerctl missing (tools/packages.txt)";
        QString why;
        if (!LoadRealDecoder(&why)) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        ASSERT_TRUE(QFile::link(BinDir() + "/libvbmp3.so", home.path() + "/libvbmp3.so"));
        ASSERT_TRUE(QFile::link(BinDir() + "/skin", home.path() + "/skin"));
        platform::IniWriteString(Ini(), "Main", "SkinName", home.path() + "/skin/default/default.tsk");
        config = WriteAlsaTestConfig(alsa.path().toStdString());

        // The private bus.
        bus.setProcessChannelMode(QProcess::MergedChannels);
        const QString address = "unix:path=" + runtime.path() + "/bus";
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address});
        ASSERT_TRUE(bus.waitForStarted(5000));
        QDeadlineTimer up(5000);
        while (!QFile::exists(runtime.path() + "/bus") && !up.hasExpired()) QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(runtime.path() + "/bus")) << "no bus";

        env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVEX_ALSA_DEVICE", "qtest_paced");
        env.insert("ALSA_CONFIG_PATH", qEnvironmentVariable("ALSA_CONFIG_PATH"));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void TearDown() override {
        for (auto& p : processes) {
            if (p->state() == QProcess::Running) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        if (bus.state() == QProcess::Running) {
            bus.kill();
            bus.waitForFinished(5000);
        }
    }
    QString Ini() const { return home.path() + "/Quorvex.ini"; }
    QProcess* Start(const QStringList& args, const QString& folder = QString()) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!folder.isEmpty()) p->setWorkingDirectory(folder);
        p->start(BinDir() + "/quorvex", args);
        processes.emplace_back(p);
        return p;
    }
    // playerctl's answer for the program's bus name (trimmed), or "" after
    // a failure.
    QString Ctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("playerctl", QStringList{"--player=quorvex"} + args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Polls playerctl until its answer satisfies ok (10 s at most).
    QString CtlUntil(const QStringList& args, const std::function<bool(const QString&)>& ok) {
        QDeadlineTimer deadline(10000);
        QString answer;
        do {
            answer = Ctl(args);
            if (ok(answer)) return answer;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return answer;
    }
    QString CtlUntilEquals(const QStringList& args, const QString& want) {
        return CtlUntil(args, [&want](const QString& a) { return a == want; });
    }
    QString Song(int n, int seconds = 20) {
        const QString path = home.path() + QStringLiteral("/song %1.mp3").arg(n);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(MakeMp3(path, seconds, QStringLiteral("Title %1").arg(n),
                                QStringLiteral("Artist %1").arg(n)));
        }
        return path;
    }
    void EndAndWait(QProcess* p) {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        ASSERT_TRUE(p->waitForFinished(10000));
        EXPECT_EQ(p->exitCode(), 0);
    }

    QTemporaryDir home, alsa, runtime;
    AlsaTestConfig config;
    QProcessEnvironment env;
    QProcess bus;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(DesktopEndToEnd, PlayerctlDrivesThePlayerAlongAProgramList) {
    const QStringList songs{Song(1), Song(2), Song(3)};
    // List B holds the three; the first is the remembered file and B the
    // list shown, so Next walks B.
    QFile list(home.path() + "/Quorvex.m3u");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#ListB\r\n" + songs.join("\r\n") + "\r\n").toUtf8());
    list.close();
    platform::IniWriteString(Ini(), "Main", "FileName", songs[0]);
    platform::IniWriteString(Ini(), "Option", "ListNo", "1");

    // The change signals: playerctl follows the status as it is signalled.
    QProcess* player = Start({"/p", "/m2"});
    ASSERT_TRUE(player->waitForStarted(10000));
    ASSERT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");
    QProcess follow;
    follow.setProcessEnvironment(env);
    follow.start("playerctl", {"--player=quorvex", "--follow", "status"});
    ASSERT_TRUE(follow.waitForStarted(5000));

    EXPECT_EQ(Ctl({"metadata", "xesam:title"}), "Title 1");
    EXPECT_EQ(Ctl({"metadata", "xesam:artist"}), "Artist 1");
    EXPECT_EQ(Ctl({"metadata", "mpris:length"}), "20000000");
    EXPECT_EQ(Ctl({"metadata", "xesam:url"}), "file://" + QString(songs[0]).replace(" ", "%20"));
    const QString firstId = Ctl({"metadata", "mpris:trackid"});
    EXPECT_TRUE(firstId.startsWith("'/org/quorvex/")) << firstId.toStdString();  // quoted

    // Next: the second row of list B, with a new track id.
    Ctl({"next"});
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 2"), "Title 2");
    EXPECT_NE(Ctl({"metadata", "mpris:trackid"}), firstId);
    EXPECT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");
    Ctl({"previous"});
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 1"), "Title 1");

    // Every seek is signalled once (the player's seek signals it, whoever asked).
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.start("dbus-monitor", {"--session", "type='signal',member='Seeked'"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QThread::msleep(300);
    // Seek forward by 10 s: the position (whole seconds, refreshed every
    // second) follows at once, then goes on from there.
    Ctl({"position", "10+"});
    const QString at = CtlUntil({"position"}, [](const QString& a) { return a.toDouble() >= 10; });
    EXPECT_GE(at.toDouble(), 10.0);
    EXPECT_LT(at.toDouble(), 14.0);
    // Absolute, back to 2 s.
    Ctl({"position", "2"});
    const QString back = CtlUntil({"position"}, [](const QString& a) { return a.toDouble() < 5; });
    EXPECT_LT(back.toDouble(), 5.0);
    QThread::msleep(300);
    monitor.terminate();
    monitor.waitForFinished(5000);
    EXPECT_EQ(QString::fromUtf8(monitor.readAllStandardOutput()).count("member=Seeked"), 2);

    Ctl({"pause"});
    EXPECT_EQ(CtlUntilEquals({"status"}, "Paused"), "Paused");
    Ctl({"play"});
    EXPECT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");
    Ctl({"stop"});
    EXPECT_EQ(CtlUntilEquals({"status"}, "Stopped"), "Stopped");
    QThread::msleep(300);
    follow.terminate();
    follow.waitForFinished(5000);
    const QString followed = QString::fromUtf8(follow.readAllStandardOutput());
    EXPECT_TRUE(followed.contains("Playing\nPaused\nPlaying\nStopped")) << followed.toStdString();

    // Quit ends the program as its exit item does: the settings written.
    Ctl({"play"});
    EXPECT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");
    QProcess quit;
    quit.setProcessEnvironment(env);
    quit.start("dbus-send", {"--session", "--type=method_call", "--dest=org.mpris.MediaPlayer2.quorvex",
                             "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
    ASSERT_TRUE(quit.waitForFinished(5000));
    ASSERT_TRUE(player->waitForFinished(10000)) << "still running after Quit";
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_EQ(platform::IniReadInt(Ini(), "Main", "PlayMode", -1), 2);
    EXPECT_EQ(platform::IniReadString(Ini(), "Main", "FileName", ""), songs[0]);
}

// Loop, shuffle and volume set through playerctl read back, and reach the
// player: the mode is written to the settings at exit, the volume is the
// sound server's (the mixer through ALSA's pulse plugin).
TEST_F(DesktopEndToEnd, PlayerctlSetsLoopShuffleAndVolume) {
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    config = WriteAlsaTestConfig(alsa.path().toStdString(), server.AlsaDefaultThroughPulse());
    for (const char* name : {"PULSE_SERVER", "PULSE_COOKIE", "ALSA_CONFIG_PATH"})
        env.insert(name, qEnvironmentVariable(name));
    auto pactl = [](const QStringList& args) {
        QProcess p;
        p.start("pactl", args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    pactl({"set-sink-volume", "@DEFAULT_SINK@", "20%"});

    QProcess* player = Start({"/m0"});
    ASSERT_TRUE(player->waitForStarted(10000));
    ASSERT_EQ(CtlUntilEquals({"loop"}, "None"), "None");
    EXPECT_EQ(Ctl({"shuffle"}), "Off");
    EXPECT_DOUBLE_EQ(Ctl({"volume"}).toDouble(), 0.2);

    // playerctl follows the loop status as it is signalled.
    QProcess follow;
    follow.setProcessEnvironment(env);
    follow.start("playerctl", {"--player=quorvex", "--follow", "loop"});
    ASSERT_TRUE(follow.waitForStarted(5000));
    QThread::msleep(300);

    Ctl({"loop", "Track"});
    EXPECT_EQ(CtlUntilEquals({"loop"}, "Track"), "Track");
    Ctl({"shuffle", "On"});
    EXPECT_EQ(CtlUntilEquals({"shuffle"}, "On"), "On");
    EXPECT_EQ(Ctl({"loop"}), "Playlist");  // random goes on through the list
    Ctl({"shuffle", "Off"});
    EXPECT_EQ(CtlUntilEquals({"shuffle"}, "Off"), "Off");
    EXPECT_EQ(Ctl({"loop"}), "Playlist");
    QThread::msleep(300);
    follow.terminate();
    follow.waitForFinished(5000);
    const QString followed = QString::fromUtf8(follow.readAllStandardOutput());
    EXPECT_TRUE(followed.contains("Track\nPlaylist")) << followed.toStdString();

    Ctl({"volume", "0.5"});
    const QString volume = CtlUntil({"volume"}, [](const QString& a) { return a.toDouble() == 0.5; });
    EXPECT_DOUBLE_EQ(volume.toDouble(), 0.5);
    QDeadlineTimer deadline(5000);
    QString sink;
    do {
        sink = pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    } while (!sink.contains("/  50% /") && !deadline.hasExpired() && (QThread::msleep(50), true));
    EXPECT_TRUE(sink.contains("/  50% /")) << sink.toStdString();

    EndAndWait(player);
    EXPECT_EQ(platform::IniReadInt(Ini(), "Main", "PlayMode", -1), 2);  // shuffle off: program
}

// mpris:artUrl: the embedded JPEG as a copy in the user's cache folder
// with the same pixels; a folder image by its own URL when the tag has
// none; nothing for a track without either.
TEST_F(DesktopEndToEnd, PlayerctlShowsTheCoverArt) {
    QTemporaryDir cache;
    env.insert("XDG_CACHE_HOME", cache.path());
    const QString cover = home.path() + "/made.jpg";
    ASSERT_TRUE(MakePicture(cover, 48, 30, Qt::red, Qt::darkBlue));
    const QString embedded = home.path() + "/embedded.mp3";
    ASSERT_TRUE(AttachPicture(Song(1), cover, embedded));
    ASSERT_TRUE(QDir(home.path()).mkdir("album"));
    const QString inAlbum = home.path() + "/album/song.mp3";
    ASSERT_TRUE(QFile::copy(Song(2), inAlbum));
    const QString folderImage = home.path() + "/album/Cover.PNG";
    ASSERT_TRUE(MakePicture(folderImage, 16, 16, Qt::green, Qt::green));
    const QStringList songs{embedded, inAlbum, Song(3)};
    QFile list(home.path() + "/Quorvex.m3u");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#ListB\r\n" + songs.join("\r\n") + "\r\n").toUtf8());
    list.close();
    platform::IniWriteString(Ini(), "Main", "FileName", songs[0]);
    platform::IniWriteString(Ini(), "Option", "ListNo", "1");

    QProcess* player = Start({"/p", "/m2"});
    ASSERT_TRUE(player->waitForStarted(10000));
    ASSERT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 1"), "Title 1");
    const QString art = CtlUntil({"metadata", "mpris:artUrl"}, [](const QString& a) { return !a.isEmpty(); });
    const QUrl url(art);
    ASSERT_TRUE(url.isLocalFile()) << art.toStdString();
    const QString copy = url.toLocalFile();
    EXPECT_TRUE(copy.startsWith(cache.path() + "/quorvex/art/")) << copy.toStdString();
    const QImage shown(copy), made(cover);
    ASSERT_FALSE(shown.isNull()) << copy.toStdString();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), made.convertToFormat(QImage::Format_RGB32));

    Ctl({"next"});
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 2"), "Title 2");
    EXPECT_EQ(CtlUntil({"metadata", "mpris:artUrl"}, [&](const QString& a) { return a != art; }),
              QUrl::fromLocalFile(folderImage).toString(QUrl::FullyEncoded));
    Ctl({"next"});
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 3"), "Title 3");
    EXPECT_EQ(CtlUntilEquals({"metadata", "mpris:artUrl"}, ""), "");
    EndAndWait(player);
    // The copy stays for a desktop still showing it; nothing else was made.
    EXPECT_EQ(QDir(cache.path() + "/quorvex/art").entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
}

TEST_F(DesktopEndToEnd, SecondLaunchHandsItsFileToTheRunningCopy) {
    const QString first = Song(1), second = Song(2);
    QProcess* player = Start({first});
    ASSERT_TRUE(player->waitForStarted(10000));
    ASSERT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 1"), "Title 1");

    // Started from the songs' folder with a relative name and a mode: it
    // ends at once, and the running copy plays that file in REPEAT.
    QProcess* later = Start({"song 2.mp3", "/m1"}, home.path());
    ASSERT_TRUE(later->waitForFinished(10000));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 2"), "Title 2");
    EXPECT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");

    // A mode alone changes the mode and leaves the track playing.
    const QString id = Ctl({"metadata", "mpris:trackid"});
    QProcess* mode = Start({"/m3"});
    ASSERT_TRUE(mode->waitForFinished(10000));
    QThread::msleep(500);
    EXPECT_EQ(Ctl({"metadata", "mpris:trackid"}), id);
    EXPECT_EQ(Ctl({"status"}), "Playing");

    EndAndWait(player);
    EXPECT_EQ(platform::IniReadString(Ini(), "Main", "FileName", ""), second);
    EXPECT_EQ(platform::IniReadInt(Ini(), "Main", "PlayMode", -1), 3);
}

// On an X display with a window manager: J on the main window opens the
// jump window, a query typed on the keyboard narrows the current list to
// the row whose file name holds it in another form (hiragana for
// half-width katakana), and Return plays that row, not the list's first.
TEST_F(DesktopEndToEnd, JumpWindowPlaysTheRowTyped) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " missing";
    const QByteArray display = qgetenv("DISPLAY"), platform = qgetenv("QT_QPA_PLATFORM");
    x_session::Session x;
    std::string why;
    const bool up = x.Start(&why);
    // The test's own environment as it was (the session sets both).
    auto restore = [](const char* name, const QByteArray& value) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    };
    restore("DISPLAY", display);
    restore("QT_QPA_PLATFORM", platform);
    ASSERT_TRUE(up) << why;
    env.insert("DISPLAY", QString::fromStdString(x.Display()));
    env.insert("QT_QPA_PLATFORM", "xcb");

    QStringList songs;
    const char* const names[] = {"夜明け", "Hello", "ﾃｽﾄの朝"};
    for (int i = 0; i < 3; ++i) {
        songs << home.path() + QStringLiteral("/%1.mp3").arg(QString::fromUtf8(names[i]));
        ASSERT_TRUE(MakeMp3(songs.last(), 20, QStringLiteral("Title %1").arg(i + 1), "Artist"));
    }
    QFile list(home.path() + "/Quorvex.m3u");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#ListB\r\n" + songs.join("\r\n") + "\r\n").toUtf8());
    list.close();
    platform::IniWriteString(Ini(), "Option", "ListNo", "1");

    QProcess* player = Start({});
    ASSERT_TRUE(player->waitForStarted(10000));
    auto run = [this](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    auto until = [](const std::function<bool()>& ok) {
        QDeadlineTimer deadline(15000);
        while (!ok() && !deadline.hasExpired()) QThread::msleep(100);
        return ok();
    };
    // The main window, by its caption while stopped (the lyrics window
    // shows too).
    QString main;
    ASSERT_TRUE(until([&] {
        main = run({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(player->processId()), "--name", "^Quorvex$"})
                   .section('\n', 0, 0);
        return !main.isEmpty();
    })) << "no window of the program";
    ASSERT_EQ(CtlUntilEquals({"status"}, "Stopped"), "Stopped");
    run({"windowactivate", "--sync", main});
    run({"key", "j"});
    auto jumpShown = [&] {
        return !run({"search", "--onlyvisible", "--name", QString::fromUtf8("曲へジャンプ")}).isEmpty();
    };
    ASSERT_TRUE(until(jumpShown)) << "J did not open the jump window";
    run({"type", "--delay", "50", QString::fromUtf8("てすと")});
    QThread::msleep(300);
    run({"key", "Return"});
    EXPECT_EQ(CtlUntilEquals({"metadata", "xesam:title"}, "Title 3"), "Title 3");
    EXPECT_EQ(CtlUntilEquals({"status"}, "Playing"), "Playing");
    EXPECT_TRUE(until([&] { return !jumpShown(); })) << "the jump window stayed after Return";
    EndAndWait(player);
}

// The program's window on a real X server with a window manager carries
// the application icon and the desktop entry's name.
TEST(DesktopOnX, TheWindowCarriesTheIcon) {
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " missing";
    QString why;
    if (!LoadRealDecoder(&why)) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
    QTemporaryDir home, runtime;
    ASSERT_TRUE(QFile::link(BinDir() + "/libvbmp3.so", home.path() + "/libvbmp3.so"));
    ASSERT_TRUE(QFile::link(BinDir() + "/skin", home.path() + "/skin"));
    // A display number of our own.
    int number = 0;
    for (number = 40 + getpid() % 200; QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++number) {
    }
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess x, wm, player;
    x.start("Xvfb", {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ASSERT_TRUE(x.waitForStarted(5000));
    QDeadlineTimer up(10000);
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) && !up.hasExpired())
        QThread::msleep(20);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QUORVEX_HOME", home.path());
    env.insert("QUORVEX_ALSA_DEVICE", "null");
    wm.setProcessEnvironment(env);
    wm.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(wm.waitForStarted(5000));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(BinDir() + "/quorvex", {});
    ASSERT_TRUE(player.waitForStarted(10000));

    auto run = [&env](const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The program's top-level window: the one whose _NET_WM_PID is its pid.
    QString props;
    QDeadlineTimer deadline(15000);
    while (props.isEmpty() && !deadline.hasExpired()) {
        const QString tree = run("xwininfo", {"-root", "-tree"});
        for (const QString& line : tree.split('\n')) {
            const QString id = line.trimmed().section(' ', 0, 0);
            if (!id.startsWith("0x")) continue;
            const QString p = run("xprop", {"-id", id, "_NET_WM_PID", "_NET_WM_ICON", "WM_CLASS"});
            if (p.contains(QStringLiteral("= %1").arg(player.processId())) && p.contains("Icon (")) {
                props = p;
                break;
            }
        }
        if (props.isEmpty()) QThread::msleep(200);
    }
    player.terminate();
    player.waitForFinished(10000);
    wm.terminate();
    wm.waitForFinished(5000);
    x.terminate();
    x.waitForFinished(5000);
    ASSERT_FALSE(props.isEmpty()) << "no window of the program with an icon";
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"})
        EXPECT_TRUE(props.contains(size)) << size;
    EXPECT_TRUE(props.contains("\"quorvex\"")) << props.left(300).toStdString();
}

}  // namespace
}  // namespace quorvex::testing
