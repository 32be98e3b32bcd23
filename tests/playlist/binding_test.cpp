// The playlists bound to the real player over the fake engines: the
// player's playback monitor (end rules, intro play, media-control engines,
// the converter's hand-back, mode rotation) advancing through a list, a
// failed file leaving the lists, and rows built through the decoder in tag
// mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/program_folder.h"
#include "platform/random_source.h"
#include "player/player.h"
#include "playlist/player_binding.h"
#include "playlist/window_binding.h"
#include "playlist/playlist_window.h"
#include "settings/settings_file.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

class BindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "binding_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    BindingTest() : player(decoder, mci, view, options) {
        player.hooks().player.LetEventsRun = [] {};
        AttachPlaylists(player.hooks(), lists, player, random);
    }
    QString track(const QString& name) {
        const QString path = dir.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        decoder.tracks[path] = fakes::FakeTrack{};
        return path;
    }
    // n decoder tracks as the rows of list 0.
    QStringList fill(int n) {
        QStringList files;
        for (int i = 1; i <= n; ++i) {
            files << track(QString("%1.mp3").arg(i));
            lists.AddRow(files.last(), 0);
        }
        return files;
    }
    // Decoder calls by exact name (the temporary folder may hold "play").
    int plays() const { return static_cast<int>(decoder.calls.count("play")); }
    int opens() const {
        int n = 0;
        for (const QString& c : decoder.calls) n += c.startsWith("open ") ? 1 : 0;
        return n;
    }
    // The current track ends at the next tick.
    void endTrack() {
        decoder.stateResults = {0};
        player.PlaybackMonitorTick();
    }

    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    platform::RandomSource random{7};
    Playlists lists;
};

// As at start-up, the window is made before the settings are read: the
// remembered folder is shown once they are (with the start-up layout). One
// that is gone leaves the browser in the program folder, and the remembered
// value stays for the next start.
TEST_F(BindingTest, FolderBrowserShowsTheRememberedFolder) {
    const QString music = dir.path() + "/music";
    ASSERT_TRUE(QDir().mkpath(music));
    const struct {
        QString remembered, shown;
    } cases[] = {{music, music},
                 {dir.path() + "/gone", QDir(platform::ProgramFolder()).absolutePath()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        settings::Options fresh;
        player::Player p(decoder, mci, view, fresh);
        Playlists l;
        AttachPlaylists(p.hooks(), l, p, random);
        PlaylistWindow window(l, MakeWindowPort(p));
        const QString ini = dir.path() + "/Quorvex.ini";
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[Option]\r\nCurDir=" + c.remembered + "\r\n").toUtf8());
        f.close();
        settings::ReadSettings(p, ini);
        ApplyLayout(window, p);
        EXPECT_EQ(window.folderBrowser()->folder(), c.shown);
        EXPECT_EQ(p.shared().CurDir, c.remembered);
    }
}

TEST_F(BindingTest, PlayersMonitorAdvancesThroughTheList) {
    const QStringList files = {track("1.mp3"), track("2.mp3"), track("3.mp3")};
    for (const QString& f : files) lists.AddRow(f, 0);
    player.state().PlayMode = 2;
    lists.PlayRow(1);
    ASSERT_EQ(player.state().PlayState, 1);
    QStringList seen{player.state().CurrentFile};
    decoder.stateResult = 0;  // every track ends at the next tick
    for (int i = 0; i < 5; ++i) {
        player.PlaybackMonitorTick();
        seen << player.state().CurrentFile;
    }
    EXPECT_EQ(seen,
              QStringList({files[1], files[2], files[0], files[1], files[2], files[0]}));
    EXPECT_EQ(player.state().ListPos[0], 0);
    EXPECT_EQ(player.state().PlayState, 1);
}

// Start-up placement: with no remembered position beside the main window
// (below it, else right of it); a remembered one on a monitor that is gone
// comes back onto the screen; one on screen stays.
TEST_F(BindingTest, ListWindowPlacementAtStart) {
    PlaylistWindow window(lists, MakeWindowPort(player));
    QWidget mainWindow;
    mainWindow.setGeometry(100, 50, 320, 128);
    const std::vector<platform::Rect> screens = {{0, 0, 1920, 1080}};
    const int t = settings::kTwipsPerPixel;
    const struct {
        const char* name;
        settings::WindowModel stored;
        QPoint expected;
    } cases[] = {
        {"first opening", {}, {100, 178}},
        {"first opening of a stored size", {0, 0, 300 * t, 400 * t, false}, {100, 178}},
        {"off every screen", {5000 * t, 100 * t, 345 * t, 401 * t, true}, {1920 - 345, 100}},
        {"on screen", {700 * t, 300 * t, 345 * t, 401 * t, true}, {700, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceListWindow(window, c.stored, &mainWindow, screens);
        EXPECT_EQ(window.pos(), c.expected);
        if (c.stored.width > 0) {
            EXPECT_EQ(window.width(), c.stored.width / t);
        }
    }
    mainWindow.setGeometry(100, 900, 320, 128);  // no room below
    PlaceListWindow(window, {}, &mainWindow, screens);
    EXPECT_EQ(window.pos(), QPoint(420, 1080 - window.height() - kFrameAllowance.h));
}

// The row that plays is marked in its list and the mark follows PROGRAM
// advance, a change of list and a failed file; each list keeps its own.
TEST_F(BindingTest, NowPlayingMarkFollowsTheTrack) {
    PlaylistWindow window(lists, MakeWindowPort(player));
    AttachPlaylistWindow(player.hooks(), window, player);
    const QStringList files = fill(3);
    const QString other = track("other.mp3");
    lists.AddRow(other, 1);
    auto marks = [&] {
        return QString("%1 %2 %3")
            .arg(window.PlayView(0)->nowPlayingRow())
            .arg(window.PlayView(1)->nowPlayingRow())
            .arg(window.PlayView(2)->nowPlayingRow());
    };
    EXPECT_EQ(marks(), "-1 -1 -1");
    player.state().PlayMode = 2;
    lists.PlayRow(0);
    EXPECT_EQ(marks(), "0 -1 -1");
    endTrack();
    EXPECT_EQ(player.state().CurrentFile, files[1]);
    EXPECT_EQ(marks(), "1 -1 -1");
    endTrack();
    EXPECT_EQ(marks(), "2 -1 -1");

    window.SwitchView(2);
    lists.PlayRow(0);
    EXPECT_EQ(marks(), "-1 0 -1");  // list A's position no longer holds the track

    // A failed file leaves the lists and its mark with it.
    window.SwitchView(1);
    decoder.tracks[files[0]].opens = false;
    lists.PlayRow(0);
    EXPECT_EQ(marks(), "-1 -1 -1");
}

TEST_F(BindingTest, MonitorEndRulesByModeAndSource) {
    const QStringList files = fill(3);  // list 0; list 1 stays empty
    struct Case {
        const char* name;
        int16_t mode;
        bool fromList;
        int16_t state;
        int16_t list;
        const char* outcome;  // "next", "again", "stop"
    };
    const Case cases[] = {
        {"SINGLE from a list stops", 0, true, 1, 0, "stop"},
        {"REPEAT from a list plays again", 1, true, 1, 0, "again"},
        {"REPEAT of a direct file stops", 1, false, 1, 0, "stop"},
        {"PROGRAM of a direct file stops", 2, false, 1, 0, "stop"},
        {"PROGRAM from a list advances", 2, true, 1, 0, "next"},
        {"RANDOM from a list advances", 3, true, 1, 0, "next"},
        {"PROGRAM over an empty list stops", 2, true, 1, 1, "stop"},
        {"paused track is not advanced", 2, true, 2, 0, "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.state().CurrentListNo = 0;
        lists.PlayRow(0);
        ASSERT_EQ(player.state().PlayState, 1);
        player.state().CurrentListNo = c.list;
        player.state().PlayMode = c.mode;
        player.state().TrackFromList = c.fromList ? 1 : 0;
        player.state().PlayState = c.state;
        const int playsBefore = plays();
        const int opensBefore = opens();
        endTrack();
        const bool played = plays() > playsBefore;
        const QString outcome = !played                                    ? "stop"
                                : player.state().CurrentFile == files[0] ? "again"
                                                                           : "next";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(player.state().PlayState, played ? 1 : 0);
        if (outcome == "again") {
            EXPECT_EQ(opens(), opensBefore);  // replayed without a reload
        }
    }
}

TEST_F(BindingTest, RepeatPlaysTheSameTrackWithoutLoading) {
    const QStringList files = fill(3);
    player.state().PlayMode = 1;
    lists.PlayRow(2);
    endTrack();
    endTrack();
    EXPECT_EQ(player.state().CurrentFile, files[2]);
    EXPECT_EQ(plays(), 3);
    EXPECT_EQ(opens(), 1);
}

TEST_F(BindingTest, RandomOnOneRowReplaysIt) {
    const QStringList files = fill(1);
    player.state().PlayMode = 3;
    lists.PlayRow(0);
    endTrack();
    endTrack();
    EXPECT_EQ(player.state().CurrentFile, files[0]);
    EXPECT_EQ(plays(), 3);
    EXPECT_EQ(player.state().PlayState, 1);
}

TEST_F(BindingTest, IntroPlayEndsBetweenTenAndTwelveSeconds) {
    const QStringList files = fill(2);
    player.state().PlayMode = 2;
    options.FormOpt.Check5.setValue(1);
    options.FormOpt.HScroll4.setValue(10);
    for (int pos : {9, 10, 11, 12, 13}) {
        SCOPED_TRACE(pos);
        lists.PlayRow(0);
        decoder.statePos = pos;
        player.PlaybackMonitorTick();  // the engine still plays
        EXPECT_EQ(player.state().CurrentFile, pos >= 10 && pos <= 12 ? files[1] : files[0]);
        EXPECT_EQ(player.state().PlayState, 1);
    }
}

TEST_F(BindingTest, MonitorOverMediaControlEngines) {
    const QStringList files = fill(2);
    player.state().PlayMode = 2;
    struct Case {
        const char* name;
        int16_t type;
        QString mode;
        QString posMs;
        int32_t len, start;
        bool advances;
    };
    const Case cases[] = {
        {"MIDI stopped", 10, "stopped", "0", 100, 0, true},
        {"WMA stopped", 30, "Stopped", "0", 100, 0, true},
        {"MCI WAVE stopped", 40, "stopped", "0", 100, 0, true},
        {"MIDI playing", 10, "playing", "5000", 100, 0, false},
        {"CD track before its end", 20, "playing", "119999", 60, 60, false},
        {"CD track at its length", 20, "playing", "120000", 60, 60, true},
        {"CD stopped is not an end by itself", 20, "stopped", "61000", 60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists.PlayRow(0);
        player.state().FileType = c.type;
        player.state().TrackLenSec = c.len;
        player.state().CdTrackStart = c.start;
        mci.replies["status MediaFile mode"] = c.mode;
        mci.replies["status MediaFile position"] = c.posMs;
        mci.commands.clear();
        const int playsBefore = plays();
        player.PlaybackMonitorTick();
        EXPECT_EQ(player.state().CurrentFile == files[1], c.advances);
        EXPECT_EQ(plays() > playsBefore, c.advances);
        // A CD track at its length is stopped right after the position query.
        const bool cdStop = mci.commands.value(1) == "status MediaFile position" &&
                            mci.commands.value(2) == "stop MediaFile";
        EXPECT_EQ(cdStop, c.type == 20 && c.advances);
    }
    lists.PlayRow(0);
    player.state().FileType = 10;
    mci.results["status MediaFile mode"] = {263};
    player.PlaybackMonitorTick();
    EXPECT_EQ(player.state().PlayState, 3);
    EXPECT_TRUE(player.state().CurrentFile.isEmpty());
}

TEST_F(BindingTest, ConversionHandBack) {
    const QString converted = track("converted.mp3");
    const QString source = track("source.mp3");
    player.state().CurrentFile = converted;
    player.LoadTrack();
    player.PlayTrack();
    player.state().PlayState = 6;  // the converter decodes
    QStringList log;
    QObject::connect(&player, &player::Player::conversionDecoded, [&] {
        log << QString("done %1").arg(player.state().PlayState);
        player.state().CurrentFile = source;
    });
    lists.port().RefreshFolderList = [&] {
        log << QString("refresh %1").arg(decoder.count("open " + source));
    };
    endTrack();
    // Stopped before the hand-back, refreshed before the source loads.
    EXPECT_EQ(log, QStringList({"done 0", "refresh 0"}));
    EXPECT_EQ(decoder.count("open " + source), 1);
    EXPECT_EQ(player.state().CurrentFile, source);
    EXPECT_EQ(plays(), 1);  // loaded, not played
}

TEST_F(BindingTest, RotationEveryTwoStepsSecondsWhileShowing) {
    fill(1);
    options.FormOpt.HScroll1.setValue(1);
    player.shared().AnalyzerFlags = 10;
    lists.PlayRow(0);
    ASSERT_TRUE(player.timers().Timer2.isActive());
    player.shared().ViewType = 14;
    const int clears = view.visualizationClears;
    for (int i = 0; i < 4; ++i) player.PlaybackMonitorTick();
    EXPECT_EQ(player.shared().ViewType, 20);
    EXPECT_EQ(view.visualizationClears, clears + 1);  // entering mode 15
    player.timers().Timer2.stop();
    for (int i = 0; i < 4; ++i) player.PlaybackMonitorTick();
    EXPECT_EQ(player.shared().ViewType, 20);
    player.timers().Timer2.start();
    player.state().FileType = 10;  // MIDI: no rotation
    mci.replies["status MediaFile mode"] = "playing";
    for (int i = 0; i < 4; ++i) player.PlaybackMonitorTick();
    EXPECT_EQ(player.shared().ViewType, 20);
    EXPECT_EQ(player.state().PlayState, 1);
}

TEST_F(BindingTest, FailedFileLeavesEveryList) {
    options.FormOpt.Check6.setValue(1);
    const QString good = track("good.mp3");
    const QString missing = dir.path() + "/missing.mp3";
    lists.AddRow(missing, 0);
    lists.AddRow(good, 0);
    lists.AddRow(missing, 2);
    lists.PlayRow(0);
    EXPECT_EQ(player.state().PlayState, 3);
    EXPECT_EQ(lists.rowCount(0), 1);
    EXPECT_EQ(lists.list(0).path(0), good);
    EXPECT_EQ(lists.rowCount(2), 0);
    EXPECT_TRUE(player.shared().ListChanged);
}

TEST_F(BindingTest, TagModeRowsAskTheDecoder) {
    player.shared().ListType = 1;
    lists.AddRow("/nowhere/a.mp3", 1);
    lists.AddRow("/nowhere/b.cda", 1);
    EXPECT_EQ(decoder.count("getFileInfo"), 1);
    EXPECT_EQ(lists.list(1).cell(0, kColTitle), "- no title -");
    player.shared().ListType = 0;
    options.FormOpt.Check4.setValue(1);
    options.FormOpt.Text1.setText("*N - *T");
    lists.AddRow("/m/Band - Song.mp3", 1);
    EXPECT_EQ(lists.list(1).cell(2, kColArtist), "Band");
    EXPECT_EQ(lists.list(1).cell(2, kColTitle), "Song");
}

}  // namespace
}  // namespace quorvex::playlist
