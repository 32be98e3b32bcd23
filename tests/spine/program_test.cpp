// The command-line grammar, the start-up and shut-down sequences in their
// order over the fakes, and the entry procedure's refusal paths.
#include "app/program.h"
#include "player/display_texts.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWidget>
#include <stdexcept>

#include "app/command_line.h"
#include "app/encoder_check.h"
#include "app/entry.h"
#include "platform/profile.h"
#include "platform/random_source.h"
#include "playlist/player_binding.h"
#include "playlist/playlists.h"
#include "platform/single_instance.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"
#include "tests/support/qt_printers.h"

namespace quorvex::testing {
namespace {

using player::kError;
using player::kPlaying;
using player::kStopped;

// A program folder of its own for each test.
class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        TestApp();
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        program = std::make_unique<app::Program>(decoder, mci, view);
    }
    ~ProgramFixture() override { qunsetenv("QUORVEX_HOME"); }
    QString File(const QString& name) {
        const QString path = home.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        decoder.tracks[path] = {};
        return path;
    }
    void Remember(const QString& path) {
        platform::IniWriteString(home.path() + "/Quorvex.ini", "Main", "FileName", path);
    }
    player::PlayerState& St() { return program->player().state(); }

    QTemporaryDir home;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    std::unique_ptr<app::Program> program;
};

struct ParseCase {
    QStringList args;
    int result;
    const char* file;  // CurrentFile afterwards ("=" keeps the remembered one)
    int16_t mode;      // PlayMode afterwards (starts at 2)
};

TEST_F(ProgramFixture, ParseCommandLineTable) {
    const QString blank = File("a b.mp3");
    File("-p");
    const ParseCase cases[] = {
        {{blank}, 1, "a b.mp3", 2},
        {{'"' + blank + '"', "/m1"}, 1, "a b.mp3", 1},
        {{"/p"}, 1, "=", 2},
        {{"/P"}, 1, "=", 2},
        {{blank, "/m3", "/t"}, 11, "a b.mp3", 3},
        {{"/t"}, 10, "=", 2},
        {{"/m3t"}, 10, "=", 3},
        {{"-m0"}, 0, "=", 0},
        {{"/m7"}, 0, "=", 2},
        {{"/mt"}, 0, "=", 0},  // a letter after "m" reads as 0
        {{"/m"}, 0, "=", 2},
        // Options run together in one argument.
        {{"/p/t"}, 11, "=", 2},
        {{"/p /t"}, 11, "=", 2},
        {{"-P-T/M3"}, 11, "=", 3},
        {{"/m1/p", "-t"}, 11, "=", 1},
        {{"a b.mp3", "/p/m0"}, 1, "a b.mp3", 0},
        // Anything else is a path.
        {{"/q"}, 1, "/q", 2},
        {{"/mx"}, 1, "/mx", 2},
        {{"/p/x"}, 1, "/p/x", 2},
        {{"/missing/m1.mp3"}, 1, "/missing/m1.mp3", 2},
        {{"/t.mp3"}, 1, "/t.mp3", 2},
        {{"-p"}, 1, "-p", 2},  // names a file of the start folder
        {{" " + blank + " ", "/p"}, 1, "a b.mp3", 2},
        {{blank, home.path() + "/second.mp3"}, 1, "a b.mp3", 2},
        // Relative paths name files of the start folder.
        {{"a b.mp3"}, 1, "a b.mp3", 2},
        {{"\"a b.mp3\"", "/m1"}, 1, "a b.mp3", 1},
        {{"sub/../a b.mp3"}, 1, "sub/../a b.mp3", 2},
    };
    for (const ParseCase& c : cases) {
        St().CurrentFile = "remembered";
        St().PlayMode = 2;
        view.labels[8] = "PROGRAM";
        const int r = app::ParseCommandLine(c.args, program->player(), home.path());
        EXPECT_EQ(r, c.result) << c.args.join(' ').toStdString();
        const QString expectFile = QString(c.file) == "=" ? QString("remembered")
                                   : c.file[0] == '/'     ? QString(c.file)
                                                          : home.path() + '/' + c.file;
        EXPECT_EQ(St().CurrentFile, expectFile) << c.args.join(' ').toStdString();
        EXPECT_EQ(St().PlayMode, c.mode) << c.args.join(' ').toStdString();
        static const char* names[] = {"SINGLE", "REPEAT", "PROGRAM", "RANDOM"};
        EXPECT_EQ(view.labels[8], names[c.mode]);
    }
}

// Start-up makes the program folder current before the command line is
// read: a relative path still names the file of the folder started from.
TEST_F(ProgramFixture, RelativeCommandLinePathPlaysTheFileOfTheStartFolder) {
    QTemporaryDir start;
    const QString folder = QDir(start.path()).canonicalPath();
    const QString song = folder + "/song.mp3";
    QFile(song).open(QIODevice::WriteOnly);
    decoder.tracks[song] = {};
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    program->Load({"song.mp3", "/p/m1"});
    QDir::setCurrent(before);
    EXPECT_EQ(St().CurrentFile, song);
    EXPECT_EQ(St().PlayState, kPlaying);
    EXPECT_EQ(St().PlayMode, player::kRepeat);
    program->Unload();
    EXPECT_EQ(platform::IniReadString(home.path() + "/Quorvex.ini", "Main", "FileName", "?",
                                      platform::kIniPathBytes),
              song);
}

// A playlist file on the command line (a file manager opening one): its
// rows join the play source list after the remembered ones, and the first
// of them plays; one with no playable row leaves the lists as they were.
TEST_F(ProgramFixture, CommandLinePlaylistPlaysItsFirstRowFromTheList) {
    platform::RandomSource random{3};
    playlist::Playlists lists;
    program->player().hooks().player.LetEventsRun = [] {};
    playlist::AttachPlaylists(program->hooks(), lists, program->player(), random);
    const QString kept = File("kept.mp3");
    const QString one = File("one.mp3");
    const QString two = File("two.mp3");
    lists.AddRow(kept, 1);
    platform::IniWriteString(home.path() + "/Quorvex.ini", "Option", "ListNo", "1");
    QFile m3u(home.path() + "/mix.M3U");
    ASSERT_TRUE(m3u.open(QIODevice::WriteOnly));
    m3u.write("#EXTM3U\none.mp3\n" + two.toUtf8() + "\n");
    m3u.close();
    QFile empty(home.path() + "/empty.m3u");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    program->Load({m3u.fileName(), "/p"});
    EXPECT_EQ(St().CurrentFile, one);
    EXPECT_EQ(St().PlayState, kPlaying);
    ASSERT_EQ(lists.rowCount(1), 3);
    EXPECT_EQ(lists.list(1).path(0), kept);
    EXPECT_EQ(lists.list(1).path(2), two);
    EXPECT_EQ(St().ListPos[1], 1);
    EXPECT_TRUE(program->player().shared().ListChanged);

    program->RunCommandLine({empty.fileName(), "/p"}, home.path());
    EXPECT_EQ(lists.rowCount(1), 3);
    EXPECT_EQ(St().CurrentFile, empty.fileName());
    EXPECT_NE(St().PlayState, kPlaying);
    program->Unload();
}

// An album's cue sheet on the command line (or from the desktop, or MPRIS
// OpenUri, which hand the path on the same way): its tracks join the list
// and the first plays as its span of the audio file, with the sheet's
// title. A disc image's sheet adds no row and stays the named file.
TEST_F(ProgramFixture, CommandLineCueSheetPlaysItsFirstTrackFromTheList) {
    platform::RandomSource random{3};
    playlist::Playlists lists;
    program->player().hooks().player.LetEventsRun = [] {};
    playlist::AttachPlaylists(program->hooks(), lists, program->player(), random);
    const QString flac = File("album.flac");
    decoder.tracks[flac].fileType = VBMP3_FT_CODED;
    QFile cue(home.path() + "/album.cue");
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"album.flac\" WAVE\n TRACK 01 AUDIO\n  TITLE \"\xe4\xb8\x80\"\n"
              "  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 01:02:03\n");
    cue.close();
    QFile disc(home.path() + "/disc.cue");
    ASSERT_TRUE(disc.open(QIODevice::WriteOnly));
    disc.write("FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
    disc.close();

    program->Load({cue.fileName(), "/p"});
    EXPECT_EQ(St().CurrentFile, cue.fileName() + "?1");
    EXPECT_EQ(St().PlayState, kPlaying);
    ASSERT_EQ(lists.rowCount(0), 2);
    EXPECT_EQ(lists.list(0).path(1), cue.fileName() + "?2");
    EXPECT_TRUE(decoder.calls.contains(QStringLiteral("openSpan %1 0 %2").arg(flac).arg(62 * 75 + 3)))
        << decoder.calls.join(", ").toStdString();
    EXPECT_EQ(view.labels[0], QString::fromUtf8("\xe4\xb8\x80"));
    EXPECT_EQ(St().FileTypeName, QStringLiteral("FLAC"));

    program->RunCommandLine({disc.fileName(), "/p"}, home.path());
    EXPECT_EQ(lists.rowCount(0), 2);
    EXPECT_EQ(St().CurrentFile, disc.fileName());
    EXPECT_NE(St().PlayState, kPlaying);
    program->Unload();
}

TEST_F(ProgramFixture, StartUpAndShutDownRunInTheirOrder) {
    QStringList order;
    auto& h = program->hooks();
    auto log = [&order](const char* n) { return [&order, n] { order << n; }; };
    h.startup.StripCaption = log("caption");
    h.startup.LoadSkin = log("skin");
    h.startup.SetUpMixer = log("mixer");
    h.startup.BuildSkinMenu = log("skin menu");
    h.startup.ReadListFile = log("list file");
    h.startup.ShowCurrentList = log("current list");
    h.startup.InitVisualization = log("visualization");
    h.startup.DisableMp3Encoding = log("no encoder");
    h.startup.FillGenreList = [&order](const QStringList& names) {
        order << QString("genres %1").arg(names.size());
    };
    h.startup.FillCdDriveList = log("cd drives");
    h.startup.ShowMainWindow = log("show");
    h.startup.ArrangeLyrics = log("lyrics");
    h.startup.SetWindowOrder = log("order");
    h.startup.StartInTray = log("tray");
    h.shutdown.HideSecondaryWindows = log("hide windows");
    h.shutdown.HideMainWindow = log("hide main");
    h.shutdown.WriteListFile = log("write list");
    h.shutdown.UnloadSecondaryWindows = [&] {
        order << (program->player().shared().AppClosing ? "unload (closing)" : "unload");
    };
    h.shutdown.CloseMixer = log("close mixer");
    // A failing step does not stop the others.
    h.startup.LoadSkin = [&order]() {
        order << "skin";
        throw std::runtime_error("no skin");
    };
    program->Load({});
    EXPECT_EQ(order, QStringList({"caption", "skin", "mixer", "skin menu", "list file",
                                  "current list", "visualization", "no encoder", "genres 256",
                                  "cd drives", "show", "lyrics", "order"}));
    // Decoder calls: init before the settings, then the four lyrics options.
    const QStringList init = decoder.calls.filter(QRegularExpression("^(init|set|use)"));
    EXPECT_EQ(init, QStringList({"init", "setKaraokeUse 1", "setNotTagLyricsLine 0",
                                 "useAtMarkTag 1", "setSeekPlay 1"}));
    EXPECT_EQ(view.labels[0], "Quorvex  Ver 0.01");
    EXPECT_EQ(St().PlayState, kStopped);
    EXPECT_EQ(QDir::currentPath(), QDir(home.path()).canonicalPath());
    EXPECT_EQ(program->helpFile(), home.path() + "/Quorvex.html");

    order.clear();
    decoder.calls.clear();
    program->Unload();
    program->Unload();  // once only
    EXPECT_EQ(order, QStringList({"hide windows", "hide main", "unload (closing)"}));
    EXPECT_EQ(mci.commands.mid(mci.commands.size() - 2),
              QStringList({"stop MediaFile", "close MediaFile"}));
    EXPECT_EQ(decoder.calls, QStringList({"close", "free"}));
    EXPECT_TRUE(QFile::exists(home.path() + "/Quorvex.ini"));
}

TEST_F(ProgramFixture, ListFileAndMixerOnlyWhenNeeded) {
    int listWrites = 0, mixerCloses = 0;
    program->hooks().shutdown.WriteListFile = [&] { ++listWrites; };
    program->hooks().shutdown.CloseMixer = [&] { ++mixerCloses; };
    program->Load({File("x.mp3"), "/p"});
    program->player().shared().ListChanged = true;
    program->player().shared().MixerHandle = 7;
    program->Unload();
    EXPECT_EQ(listWrites, 1);
    EXPECT_EQ(mixerCloses, 1);

    fakes::FakeDecoder d;
    app::Program second(d, mci, view);
    second.hooks().shutdown.WriteListFile = [&] { ++listWrites; };
    second.Load({File("x.mp3"), "/p"});  // only plays
    second.Unload();
    EXPECT_EQ(listWrites, 1);
}

TEST_F(ProgramFixture, CloseRequestedWhileStartingWaitsForTheSequence) {
    QStringList order;
    program->hooks().startup.LoadSkin = [&] {
        order << "skin";
        program->RequestClose();  // as SIGTERM during a skin message
    };
    program->hooks().startup.ShowMainWindow = [&] { order << "show"; };
    program->hooks().shutdown.HideMainWindow = [&] { order << "hide"; };
    program->Load({});
    EXPECT_EQ(order, QStringList({"skin", "show", "hide"}));
    EXPECT_TRUE(program->unloaded());
    EXPECT_TRUE(QFile::exists(home.path() + "/Quorvex.ini"));
}

TEST_F(ProgramFixture, MissingCommandLineFileEndsInError) {
    program->Load({home.path() + "/nothing.mp3", "/p"});
    EXPECT_EQ(St().PlayMode, player::kSingle);  // the path is not read as options
    EXPECT_EQ(decoder.count("getFileType"), 0);
    EXPECT_EQ(St().PlayState, kError);
    EXPECT_TRUE(St().CurrentFile.isEmpty());
    EXPECT_EQ(view.labels[6], "ERROR");
    program->Unload();
    EXPECT_EQ(platform::IniReadString(home.path() + "/Quorvex.ini", "Main", "FileName", "?"), "");
}

TEST_F(ProgramFixture, RememberedFileLoadsWithoutPlaying) {
    const QString f = File("remembered.mp3");
    Remember(f);
    program->Load({});
    EXPECT_EQ(St().CurrentFile, f);
    EXPECT_EQ(St().PlayState, kStopped);
    EXPECT_EQ(St().TrackFromList, 0);
    EXPECT_EQ(decoder.count("open " + f), 1);
    EXPECT_EQ(decoder.count("play"), 0);
}

TEST_F(ProgramFixture, OptionPAlonePlaysTheRememberedFile) {
    const QString f = File("remembered.mp3");
    Remember(f);
    program->Load({"/p"});
    EXPECT_EQ(St().CurrentFile, f);
    EXPECT_EQ(St().PlayState, kPlaying);
    EXPECT_EQ(St().TrackFromList, 1);
}

TEST_F(ProgramFixture, BlankPathWithRepeatPlaysOnAndOn) {
    const QString f = File("a b.mp3");
    program->Load({f, "/m1"});
    EXPECT_EQ(St().PlayState, kPlaying);
    EXPECT_EQ(St().PlayMode, player::kRepeat);
    EXPECT_EQ(view.labels[8], "REPEAT");
    decoder.stateResults = {0};
    const int plays = decoder.count("play");
    program->player().PlaybackMonitorTick();
    EXPECT_EQ(decoder.count("play"), plays + 1);
    EXPECT_EQ(St().PlayState, kPlaying);
}

TEST_F(ProgramFixture, TrayOptionSkipsTheWindows) {
    int shows = 0, trays = 0;
    program->hooks().startup.ShowMainWindow = [&] { ++shows; };
    program->hooks().startup.StartInTray = [&] { ++trays; };
    program->Load({File("t.mp3"), "/t"});
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(trays, 1);
    EXPECT_EQ(St().PlayState, kPlaying);  // a path alone means play
}

TEST(EntryProcedure, EncoderUnitsAreAskedOnceWhenTheEncoderExists) {
    EXPECT_TRUE(app::QueryEncoderUnits(QStringLiteral(QUORVEX_TEST_BIN_DIR "/libgogo.so")));
    EXPECT_FALSE(app::QueryEncoderUnits(QStringLiteral(QUORVEX_TEST_BIN_DIR "/nothing.so")));
}

TEST(EntryProcedure, MissingDecoderLibraryShowsTheMessageAndNoWindow) {
    TestApp();
    QTemporaryDir home;
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    fakes::FakeShell shell;
    const int status = app::RunEntryProcedure(TestApp(), shell, {});
    qunsetenv("QUORVEX_HOME");
    EXPECT_NE(status, 0);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0], "Quorvex|VBMP3.DLLが見つかりません\n終了します|1");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_FALSE(QFile::exists(home.path() + "/Quorvex.ini"));
}

TEST(EntryProcedure, UnloadableDecoderLibraryCountsAsMissing) {
    TestApp();
    QTemporaryDir home;
    QFile junk(home.path() + "/libvbmp3.so");
    junk.open(QIODevice::WriteOnly);
    junk.write("not a library");
    junk.close();
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    fakes::FakeShell shell;
    app::RunEntryProcedure(TestApp(), shell, {});
    qunsetenv("QUORVEX_HOME");
    EXPECT_EQ(shell.messages.size(), 1);
}

TEST(EntryProcedure, SecondInstanceOnTheSameFolderEndsSilently) {
    TestApp();
    QTemporaryDir home;
    platform::SingleInstance first(home.path());
    ASSERT_TRUE(first.tryAcquire());
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    fakes::FakeShell shell;
    EXPECT_EQ(app::RunEntryProcedure(TestApp(), shell, {}), 0);
    qunsetenv("QUORVEX_HOME");
    EXPECT_TRUE(shell.messages.isEmpty());  // ended before looking for the library
    QTemporaryDir other;
    platform::SingleInstance elsewhere(other.path());
    EXPECT_TRUE(elsewhere.tryAcquire());
}

TEST(EntryProcedure, LockOfADeadInstanceIsTakenOver) {
    QTemporaryDir home;
    const pid_t child = fork();
    if (child == 0) {
        platform::SingleInstance held(home.path());
        _exit(held.tryAcquire() ? 0 : 1);  // dies holding the lock
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    platform::SingleInstance next(home.path());
    ASSERT_TRUE(QFile::exists(next.lockPath()));
    EXPECT_TRUE(next.tryAcquire());
}

// Qt's dialogs speak Japanese unless the system names another language;
// the translation is the installed qt6-translations-l10n file.
TEST(EntryProcedure, QtDialogsInJapaneseUnlessTheSystemSpeaksAnother) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"C", "ja"}, {"ja_JP", "ja"}, {"de_DE", "de"}, {"en_US", "en"}, {"fr", "fr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(app::QtDialogLanguage(QLocale(QString::fromLatin1(c.locale))),
                  QString::fromLatin1(c.language));
    }
    QCoreApplication& a = TestApp();
    ASSERT_TRUE(app::InstallQtTranslation(a, QLocale::c()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QString::fromUtf8("キャンセル"));
    EXPECT_FALSE(app::InstallQtTranslation(a, QLocale(QLocale::English)));  // built in
    for (QTranslator* t : a.findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Attaching a window through player::Hooks, the way every window attaches:
// a stand-in for a secondary window that takes a start-up step, a shut-down
// step it shares with another window and a timer tick, and keeps what
// reached it with the step that was running at the time.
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

TEST_F(ProgramFixture, AttachedWindowStepsRunAtTheirPlacesAndItsTimerTicks) {
    FakeLyricsWindow lyrics(*program);
    player::Hooks& hooks = program->hooks();
    // A window attached earlier hides first in the shared step.
    QStringList order;
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&order] { order << "list hides"; });
    AttachFakeLyricsWindow(hooks, lyrics);
    player::AddStep(hooks.shutdown.HideSecondaryWindows,
                    [&order, &lyrics] { order << (lyrics.log.isEmpty() ? "" : lyrics.log.last()); });

    program->Load({});
    EXPECT_EQ(lyrics.log, QStringList({"arrange @ ArrangeLyrics"}));
    ASSERT_TRUE(hooks.windows.Window);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Lyrics), &lyrics.widget);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Tag), nullptr);

    // The player's Timer6 drives the window's tick.
    QTimer& timer6 = program->player().timers().Timer6;
    timer6.setInterval(1);
    timer6.start();
    EXPECT_TRUE(QTest::qWaitFor([&lyrics] { return lyrics.ticks >= 2; }, 5000));

    program->Unload();
    EXPECT_FALSE(timer6.isActive());
    const int ticksAtEnd = lyrics.ticks;
    QTest::qWait(20);
    EXPECT_EQ(lyrics.ticks, ticksAtEnd);
    EXPECT_EQ(lyrics.log, QStringList({"arrange @ ArrangeLyrics", "lyrics hides @ hide windows"}));
    EXPECT_EQ(order, QStringList({"list hides", "lyrics hides @ hide windows"}));
}

TEST_F(ProgramFixture, TrayStartSkipsTheAttachedWindowsStartStep) {
    FakeLyricsWindow lyrics(*program);
    AttachFakeLyricsWindow(program->hooks(), lyrics);
    int trays = 0;
    program->hooks().startup.StartInTray = [&trays] { ++trays; };
    program->Load({"/t"});
    EXPECT_EQ(trays, 1);
    EXPECT_TRUE(lyrics.log.isEmpty());
    program->Unload();
    EXPECT_EQ(lyrics.log, QStringList({"lyrics hides @ hide windows"}));
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// A first start with nothing to play says on the second title line how to
// add music; one that reopens its remembered track does not.
TEST_F(ProgramFixture, EmptyFirstStartSaysHowToAddMusic) {
    program->Load({});
    EXPECT_EQ(view.labels[1], player::AddMusicHint());
    program->Unload();

    const QString kept = File("kept.mp3");
    Remember(kept);
    view.labels[1].clear();
    auto second = std::make_unique<app::Program>(decoder, mci, view);
    second->Load({});
    EXPECT_EQ(second->player().state().CurrentFile, kept);
    EXPECT_NE(view.labels[1], player::AddMusicHint());
    second->Unload();
}

}  // namespace
}  // namespace quorvex::testing
