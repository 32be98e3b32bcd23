// The playback state machine over the fake engines: file typing, loading,
// playing, the busy retry, pause, pitch, seek, drops, the error path and the
// monitor's end-of-track rules, with the exact media-control command texts.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "player/display_texts.h"
#include "tests/spine/player_fixture.h"
#include "tests/support/qt_printers.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::player;

struct TypeCase {
    const char* name;
    int32_t decoderType;  // -2: the decoder does not know the file
    int16_t code;
    const char* typeName;
    bool asksDecoder;
};

class DetectFileTypeTest : public PlayerFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DetectFileTypeTest, CodeNameAndLabel) {
    const TypeCase& c = GetParam();
    const QString path = MakeFile(QString::fromUtf8(c.name));
    if (c.decoderType != -2) decoder.tracks[path].fileType = c.decoderType;
    player.state().CurrentFile = path;
    player.DetectFileType();
    EXPECT_EQ(player.state().FileType, c.code);
    EXPECT_EQ(player.state().FileTypeName, QString::fromUtf8(c.typeName));
    EXPECT_EQ(Label(7), QString::fromUtf8(c.typeName));
    EXPECT_EQ(decoder.count("getFileType") > 0, c.asksDecoder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetectFileTypeTest,
    ::testing::Values(
        TypeCase{"song.MID", 0, 10, "MIDI", false}, TypeCase{"song.rmi", 0, 10, "MIDI", false},
        TypeCase{"Track02.cda", 0, 20, "CD-DA", false}, TypeCase{"a.WMA", 0, 30, "WMA", false},
        TypeCase{"wave.mp3", 0x40, 1, "WAV", true}, TypeCase{"mpeg.wav", 0x01, 2, "WAV", true},
        TypeCase{"plain.mp3", 0, 3, "MP3", true}, TypeCase{"riff.rmp", 0x02, 4, "RMP", true},
        TypeCase{"both.mp3", 0x10 | 0x04, 103, "MP3", true},
        TypeCase{"v1.mp3", 0x04, 203, "MP3", true},
        TypeCase{"lyr.mp3", 0x20 | 0x04, 1203, "MP3", true},
        TypeCase{"rmpv2.rmp", 0x02 | 0x10 | 0x20, 1104, "RMP", true},
        TypeCase{"float.wav", -2, 40, "WAV", true}, TypeCase{"notes.ogg", -2, 0, "", true},
        // Formats the decoder plays through FFmpeg: the extension names them.
        TypeCase{"a.flac", 0x80, 5, "FLAC", true}, TypeCase{"b.Opus", 0x80 | 0x100, 105, "OPUS", true},
        TypeCase{"c.m4a", 0x80 | 0x100 | 0x20, 1105, "M4A", true},
        TypeCase{"d.ogg", 0x80 | 0x20, 1005, "OGG", true},
        TypeCase{"flac.mp3", 0x80, 5, "MP3", true}));

TEST_F(PlayerFixture, LoadClosesBothEnginesThenFillsTheDisplay) {
    options.FormOpt.hukaOption.select(2);  // low quality: the decoder reports a quarter rate
    const QString path = DecoderFile("t.mp3", {0, true, "Title", "", 0, 11025, 6000});
    Load(path);
    ASSERT_GE(decoder.calls.size(), 2);
    EXPECT_EQ(decoder.calls[0], "clearLyrics");
    EXPECT_EQ(decoder.calls[1], "close");
    EXPECT_EQ(mci.commands.mid(0, 2), QStringList({"stop MediaFile", "close MediaFile"}));
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(Label(6), "STOP");
    EXPECT_EQ(Label(0), "Title");
    EXPECT_EQ(Label(1), "t.mp3");  // no artist: the file name
    EXPECT_EQ(Label(3), "100:00");
    EXPECT_EQ(Label(2), "00:00");
    EXPECT_EQ(Label(4), "VBR");
    EXPECT_EQ(Label(5), "44.1");
    EXPECT_EQ(eventRuns, 1);
    EXPECT_EQ(decoder.count("play"), 0);
}

TEST_F(PlayerFixture, LoadTextsFollowTitleModeAndTheRecord) {
    player.shared().TitleMode = 1;
    Load(DecoderFile("u.mp3", {0, true, "", "Artist  ", 192, 48000, 75}));
    EXPECT_EQ(Label(1), "no title");
    EXPECT_EQ(Label(0), "Artist");
    EXPECT_EQ(Label(4), "192");
    EXPECT_EQ(Label(5), "48.0");
    EXPECT_EQ(Label(3), "01:15");

    player.shared().TitleMode = 0;
    options.FormOpt.hukaOption.select(1);
    Load(DecoderFile("pcm.wav", {0x40, true, "WAVE_FORMAT_PCM", "x", 1411, 11025, 3}));
    EXPECT_EQ(Label(0), "WAVE PCM");
    EXPECT_EQ(Label(1), "pcm.wav");
    EXPECT_EQ(Label(5), "11.0");  // code 1 is not multiplied by the quality factor
    // Nor is code 5 (never down-sampled); it loads through the decoder.
    Load(DecoderFile("hi.flac", {0x80, true, "Hi", "Res", 2000, 96000, 3}));
    EXPECT_EQ(player.state().FileType, kTypeCoded);
    EXPECT_EQ(Label(0), "Hi");
    EXPECT_EQ(Label(1), "Res");
    EXPECT_EQ(Label(4), "2000");
    EXPECT_EQ(Label(5), "96.0");
    EXPECT_EQ(Label(7), "FLAC");
}

// A load started by the events that LoadTrack lets run (a drop, a list
// row) wins: the first load ends without touching the display or the state.
TEST_F(PlayerFixture, LoadStartedWhileALoadLetsEventsRunWins) {
    fakes::FakeTrack songB;
    songB.title = "Song B";
    songB.totalSec = 200;
    const QString b = DecoderFile("b.mp3", songB);
    fakes::FakeTrack songA;
    songA.title = "Song A";
    songA.totalSec = 100;
    const QString mp3 = DecoderFile("a.mp3", songA);
    const QString midi = MakeFile("a.mid");
    mci.replies["status MediaFile length"] = "100000";
    player.hooks().player.ReadMidiInfo = [](const QString&, QString* title, QString*) {
        *title = "Tune A";
    };
    struct Nested {
        const char* name;
        std::function<void()> start;
        QString file;
        int16_t state;
    };
    const Nested nested[] = {
        {"load", [&] { Load(b); }, b, kStopped},
        {"drop", [&] { player.DropFiles({b}, DropTarget::WindowBody); }, b, kPlaying},
        {"missing file", [&] { Load(dir.path() + "/gone.mp3"); }, "", kError},
    };
    for (const QString& first : {mp3, midi}) {
        for (const Nested& n : nested) {
            const std::string what = first.toStdString() + " / " + n.name;
            player.StopTrack();
            bool started = false;
            player.hooks().player.LetEventsRun = [&] {
                if (started) return;
                started = true;
                n.start();
            };
            Load(first);
            ASSERT_TRUE(started) << what;
            EXPECT_EQ(player.state().CurrentFile, n.file) << what;
            EXPECT_EQ(State(), n.state) << what;
            EXPECT_EQ(Label(6), player::StatusWord(n.state, player.state().PitchMode)) << what;
            if (n.state == kError) continue;
            EXPECT_EQ(Label(0), "Song B") << what;
            EXPECT_EQ(Label(1), "b.mp3") << what;
            EXPECT_EQ(Label(3), "03:20") << what;
            EXPECT_EQ(player.state().TrackLenSec, 200) << what;
        }
    }
}

TEST_F(PlayerFixture, MissingFileEndsInErrorWithoutOpening) {
    options.FormOpt.Check6.setValue(1);
    QString removed;
    player.hooks().player.RemoveRowsOfFile = [&](const QString& p) {
        removed = p;
        return true;
    };
    Load(dir.path() + "/gone.mp3");
    EXPECT_EQ(State(), kError);
    EXPECT_EQ(Label(6), "ERROR");
    EXPECT_TRUE(player.state().CurrentFile.isEmpty());
    EXPECT_EQ(Label(0), "Quorvex  Ver0.01");
    EXPECT_EQ(decoder.count("open"), 0);
    EXPECT_EQ(removed, dir.path() + "/gone.mp3");
    EXPECT_TRUE(player.shared().ListChanged);

    // Play after an error does nothing until another file loads.
    player.PlayTrack();
    EXPECT_EQ(decoder.count("play"), 0);
    EXPECT_EQ(State(), kError);
}

TEST_F(PlayerFixture, OpenFailureEndsInErrorAndKeepsListsWithoutTheOption) {
    bool asked = false;
    player.hooks().player.RemoveRowsOfFile = [&](const QString&) { return asked = true; };
    player.shared().ButtonBusy = true;
    fakes::FakeTrack bad;
    bad.opens = false;
    Load(DecoderFile("bad.mp3", bad));
    EXPECT_EQ(State(), kError);
    EXPECT_TRUE(player.state().CurrentFile.isEmpty());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(player.shared().ListChanged);
    EXPECT_FALSE(player.shared().ButtonBusy);
}

TEST_F(PlayerFixture, PlaySwitchesTheTimersByTheOptions) {
    QString tipTitle;
    QObject::connect(&player, &player::Player::trackTitleChanged, [&](const QString& t, const QString&) { tipTitle = t; });
    QObject::connect(&player, &player::Player::lyricsWanted, [&] { player.state().LyricsPresent = 1; });
    options.FormOpt.Check1.setValue(1);
    player.shared().AnalyzerFlags = 10;
    LoadAndPlay(DecoderFile("p.mp3", {0, true, "Song", "Band"}));
    auto& t = player.timers();
    EXPECT_EQ(State(), kPlaying);
    EXPECT_EQ(Label(6), "PLAY");
    EXPECT_TRUE(t.Timer1.isActive());
    EXPECT_TRUE(t.Timer2.isActive());
    EXPECT_TRUE(t.Timer3.isActive());
    EXPECT_TRUE(t.Timer6.isActive());
    EXPECT_EQ(tipTitle, "Song");
    // stop comes before every play
    EXPECT_EQ(decoder.calls.filter(QRegularExpression("^(stop|play)$")).mid(0, 2),
              QStringList({"stop", "play"}));

    player.StopTrack();
    EXPECT_EQ(State(), kStopped);
    EXPECT_FALSE(t.Timer1.isActive());
    EXPECT_FALSE(t.Timer3.isActive());
    EXPECT_FALSE(t.Timer6.isActive());
    EXPECT_TRUE(t.Timer4.isActive());
    EXPECT_TRUE(t.Timer2.isActive());  // the display falls to rest for two seconds
    player.Timer4_Timer();
    EXPECT_FALSE(t.Timer4.isActive());
    EXPECT_FALSE(t.Timer2.isActive());
}

TEST_F(PlayerFixture, TimersStayOffWithoutTheirOptions) {
    options.FormOpt.Check8.setValue(0);
    QObject::connect(&player, &player::Player::lyricsWanted, [&] { player.state().LyricsPresent = 1; });
    view.visualizationVisible = false;
    player.shared().AnalyzerFlags = 12;
    LoadAndPlay(DecoderFile("q.mp3"));
    EXPECT_FALSE(player.timers().Timer2.isActive());
    EXPECT_FALSE(player.timers().Timer3.isActive());
    EXPECT_FALSE(player.timers().Timer6.isActive());
    // Timer4 finds the player playing again and keeps Timer2 alone.
    player.timers().Timer2.start();
    player.Timer4_Timer();
    EXPECT_TRUE(player.timers().Timer2.isActive());
}

TEST_F(PlayerFixture, BusyDeviceWaitsAndRetriesEverySecond) {
    decoder.playResults = {{0, 25}, {0, 25}};
    LoadAndPlay(DecoderFile("busy.mp3"));
    EXPECT_EQ(State(), kWaiting);
    EXPECT_EQ(Label(6), "WAIT");
    EXPECT_TRUE(player.timers().Timer5.isActive());
    EXPECT_EQ(player.timers().Timer5.interval(), 1000);
    EXPECT_FALSE(player.timers().Timer1.isActive());

    player.Timer5_Timer();  // still busy
    EXPECT_EQ(State(), kWaiting);
    EXPECT_TRUE(player.timers().Timer5.isActive());

    player.Timer5_Timer();  // freed
    EXPECT_EQ(State(), kPlaying);
    EXPECT_FALSE(player.timers().Timer5.isActive());
    EXPECT_TRUE(player.timers().Timer1.isActive());
    EXPECT_EQ(decoder.count("play"), 3);

    // Stop while waiting ends the retries.
    decoder.playResults = {{0, 25}};
    player.PlayTrack();
    player.StopTrack();
    EXPECT_FALSE(player.timers().Timer5.isActive());
}

TEST_F(PlayerFixture, OtherPlayErrorGoesToTheErrorPath) {
    decoder.playResults = {{0, 5}};
    LoadAndPlay(DecoderFile("dev.mp3"));
    EXPECT_EQ(State(), kError);
    EXPECT_FALSE(player.timers().Timer5.isActive());
    EXPECT_TRUE(player.state().CurrentFile.isEmpty());
}

TEST_F(PlayerFixture, MidiTakesTheSequencerCommands) {
    const QString path = MakeFile("a b.MID");
    mci.replies["status MediaFile length"] = "125500";
    player.hooks().player.ReadMidiInfo = [](const QString&, QString* title, QString* second) {
        *title = "Tune";
        second->clear();
    };
    bool hidden = false;
    QObject::connect(&player, &player::Player::lyricsNotUsed, [&] { hidden = true; });
    Load(path);
    EXPECT_TRUE(hidden);
    const QStringList expected{"stop MediaFile", "close MediaFile",
                               "open \"" + path + "\" type sequencer alias MediaFile",
                               "set MediaFile time format ms", "status MediaFile length"};
    EXPECT_EQ(mci.commands, expected);
    EXPECT_EQ(mci.replySizes.back(), 16);
    EXPECT_EQ(player.state().TrackLenSec, 125);
    EXPECT_EQ(Label(0), "Tune");
    EXPECT_EQ(Label(1), "a b.MID");
    EXPECT_EQ(Label(3), "02:05");
    EXPECT_EQ(decoder.count("getFileType"), 0);

    mci.commands.clear();
    player.PlayTrack();
    player.TogglePause();
    player.SeekToPosition(50, 100);  // 62.5 s rounds to 62
    player.TogglePause();
    player.StopTrack();
    EXPECT_EQ(mci.commands,
              QStringList({"stop MediaFile", "play MediaFile from  0", "pause MediaFile",
                           "play MediaFile from  62000", "play MediaFile", "stop MediaFile"})
                  .replaceInStrings("from  0", "from 0"));
    EXPECT_EQ(player.state().PlayPosSec, 62);
}

TEST_F(PlayerFixture, CdTrackCommandsUseTheTrackNumberAsWritten) {
    const QString path = "/dev/sr0/Track02.cda";
    player.hooks().player.CdTrackExists = [&](const QString& p) { return p == path; };
    mci.replies["status MediaFile position track 02"] = "183000";
    mci.replies["status MediaFile length track  2"] = "241999";
    Load(path);
    EXPECT_EQ(mci.commands.mid(2),
              QStringList({"open \"/dev/sr0/Track02.cda\" alias MediaFile",
                           "set MediaFile time format ms", "status MediaFile position track 02",
                           "status MediaFile length track  2"}));
    EXPECT_EQ(mci.replySizes.mid(4), QList<int32_t>({255, 16}));
    EXPECT_EQ(player.state().CdTrackStart, 183);
    EXPECT_EQ(player.state().TrackLenSec, 241);
    EXPECT_EQ(Label(0), "Compact Disk");
    EXPECT_EQ(Label(1), "Track02.cda");
    EXPECT_EQ(Label(7), "CD-DA");

    mci.commands.clear();
    player.PlayTrack();
    EXPECT_EQ(mci.commands.back(), "play MediaFile from  183000");
    player.SeekToPosition(-5, 200);
    EXPECT_EQ(mci.commands.back(), "play MediaFile from  183000");
    player.SeekToPosition(100, 200);  // 120.5 s rounds to 120
    EXPECT_EQ(mci.commands.back(), "play MediaFile from  303000");

    // A CD play error is an error, also when it reads like busy.
    mci.results["play MediaFile from  183000"] = {337};
    player.PlayTrack();
    EXPECT_EQ(State(), kError);
}

TEST_F(PlayerFixture, CdTrackPathsExistWhenTheirDiscDoes) {
    const QString image = MakeFile("disc.cue");
    mci.replies["status MediaFile length track  1"] = "60000";
    Load(image + "/Track01.cda");
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(player.state().TrackLenSec, 60);
    for (const QString& bad :
         {dir.path() + "/none.cue/Track01.cda", QString("Track01.cda"), QString("/Track01.cda")}) {
        Load(bad);
        EXPECT_EQ(State(), kError) << bad.toStdString();
    }
}

TEST_F(PlayerFixture, WmaAndRefusedWaveGoThroughMediaControl) {
    const QString wma = MakeFile("x.wma");
    mci.replies["status MediaFile length"] = "1500.5";
    Load(wma);
    EXPECT_EQ(mci.commands[2], "open \"" + wma + "\" alias MediaFile");
    EXPECT_EQ(player.state().TrackLenSec, 1);
    EXPECT_EQ(Label(0), "no title");
    mci.results["play MediaFile from 0"] = {337, 0};
    player.PlayTrack();
    EXPECT_EQ(State(), kWaiting);
    player.Timer5_Timer();
    EXPECT_EQ(State(), kPlaying);

    const QString wav = MakeFile("float.wav");  // the decoder refuses it
    mci.results["open \"" + wav + "\" alias MediaFile"] = {263};
    Load(wav);
    EXPECT_EQ(player.state().FileType, 40);
    EXPECT_EQ(State(), kError);
}

TEST_F(PlayerFixture, CodeZeroLoadsNothingAndPlaysNothing) {
    Load(MakeFile("readme.txt"));
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(decoder.count("open"), 0);
    EXPECT_EQ(mci.commands.size(), 2);  // only stop and close
    player.PlayTrack();
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(decoder.count("play"), 0);
}

struct PitchStep {
    char toggle;  // 'h' high, 'l' low, 'd' double speed
    int16_t mode;
    const char* status;
    QStringList calls;
};

TEST_F(PlayerFixture, PitchTogglesSwitchModesAndUndoTheOther) {
    options.FormOpt.HScroll8.setValue(3);
    LoadAndPlay(DecoderFile("pitch.mp3"));
    const std::vector<PitchStep> steps = {
        {'h', 1, " PLAY↑", {"setPitch 130"}},
        {'h', 0, "PLAY", {"setPitch 100"}},
        {'l', 2, " PLAY↓", {"setPitch 80"}},
        {'d', 3, " PLAY⇒", {"setPitch 100", "setStepPitch 3 5"}},
        {'h', 1, " PLAY↑", {"setStepPitch 1 5", "setPitch 130"}},
        {'d', 3, " PLAY⇒", {"setPitch 100", "setStepPitch 3 5"}},
        {'d', 0, "PLAY", {"setStepPitch 1 5"}},
    };
    for (const PitchStep& s : steps) {
        decoder.calls.clear();
        if (s.toggle == 'h') player.ToggleHighPitch();
        if (s.toggle == 'l') player.ToggleLowPitch();
        if (s.toggle == 'd') player.ToggleDoubleSpeed();
        EXPECT_EQ(player.state().PitchMode, s.mode) << s.toggle;
        EXPECT_EQ(Label(6), QString::fromUtf8(s.status));
        EXPECT_EQ(decoder.calls, s.calls);
    }
    // Other engines ignore the toggles; the mode survives a load.
    player.ToggleLowPitch();
    mci.replies["status MediaFile length"] = "1000";
    Load(MakeFile("m.mid"));
    decoder.calls.clear();
    player.ToggleHighPitch();
    EXPECT_EQ(player.state().PitchMode, 2);
    EXPECT_TRUE(decoder.calls.isEmpty());
}

TEST_F(PlayerFixture, SeekOnlyWhilePlayingOrPaused) {
    Load(DecoderFile("s.mp3", {0, true, "t", "a", 128, 44100, 200}));
    player.SeekToPosition(10, 100);
    EXPECT_EQ(decoder.count("seek"), 0);
    player.PlayTrack();
    player.SeekToPosition(250, 100);  // clamped to the end
    EXPECT_EQ(decoder.calls.back(), "seek 200");
    player.TogglePause();
    player.SeekToPosition(25, 100);
    EXPECT_EQ(decoder.calls.back(), "seek 50");
    EXPECT_EQ(Label(2), "00:50");
    EXPECT_EQ(view.seekPos, 50);
    EXPECT_EQ(view.seekLen, 200);
    player.SeekToPosition(10, 0);  // no bar width: nothing
    EXPECT_EQ(decoder.calls.back(), "seek 50");
}

TEST_F(PlayerFixture, PauseTogglesOnlyFromPlayingOrPaused) {
    LoadAndPlay(DecoderFile("z.mp3"));
    player.TogglePause();
    EXPECT_EQ(State(), kPaused);
    EXPECT_EQ(Label(6), "PAUSE");
    EXPECT_EQ(decoder.calls.back(), "pause");
    player.TogglePause();
    EXPECT_EQ(State(), kPlaying);
    EXPECT_EQ(decoder.calls.back(), "restart");
    player.StopTrack();
    decoder.calls.clear();
    player.TogglePause();
    EXPECT_EQ(State(), kStopped);
    EXPECT_TRUE(decoder.calls.isEmpty());
}

TEST_F(PlayerFixture, DropsPlayTheFirstMediaFile) {
    const QString a = DecoderFile("a.mp3");
    player.state().PlayMode = kRepeat;
    player.DropFiles({a, "/other.mp3"}, DropTarget::WindowBody);
    EXPECT_EQ(player.state().CurrentFile, a);
    EXPECT_EQ(player.state().TrackFromList, 1);
    EXPECT_EQ(State(), kPlaying);

    player.DropFiles({a}, DropTarget::Button);
    EXPECT_EQ(player.state().TrackFromList, 0);

    player.state().PlayMode = kProgram;
    player.DropFiles({a}, DropTarget::WindowBody);
    EXPECT_EQ(player.state().TrackFromList, 0);

    const int loads = decoder.count("open");
    player.DropFiles({MakeFile("notes.txt")}, DropTarget::WindowBody);
    player.DropFiles({}, DropTarget::WindowBody);
    EXPECT_EQ(decoder.count("open"), loads);
    EXPECT_EQ(player.state().CurrentFile, a);
}

TEST_F(PlayerFixture, MediaFilterLooksAtTheLastFourCharactersOrTheExtension) {
    const QString f = player.shared().MediaFilter;
    struct Case {
        const char* path;
        bool playable;
    };
    const Case cases[] = {
        {"/x/SONG.MP3", true}, {"/x/t.cda", true},   {"/x/list.m3u", false}, {"/x/a.flac", true},
        {"/x/a.OPUS", true},   {"/x/a.aiff", true},  {"/x/a.wv", true},      {"/x/a.WV", true},
        {"/x/a.ogg", true},    {"/x/a.m4a", true},   {"/x/a.txt", false},    {"/x/a.v", false},
        {"/x.wv/a", false},    {"/x/a.flacx", false}, {"/x/awv", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesMediaFilter(f, c.path), c.playable) << c.path;
}

// The playback monitor.

TEST_F(PlayerFixture, MonitorEndRulesByModeAndSource) {
    int nextCalls = 0;
    player.hooks().player.NextTrack = [&] { ++nextCalls; };
    int rows = 3;
    player.hooks().player.ListRowCount = [&](int) { return rows; };
    const QString f = DecoderFile("m.mp3");

    struct Case {
        int16_t mode, fromList;
        int rows;
        const char* outcome;  // "next", "repeat", "stop"
    };
    const Case cases[] = {{kSingle, 1, 3, "stop"}, {kRepeat, 1, 3, "repeat"},
                          {kRepeat, 0, 3, "stop"}, {kProgram, 1, 3, "next"},
                          {kRandom, 1, 3, "next"}, {kProgram, 0, 3, "stop"},
                          {kProgram, 1, 0, "stop"}};
    for (const Case& c : cases) {
        LoadAndPlay(f);
        player.state().PlayMode = c.mode;
        player.state().TrackFromList = c.fromList;
        rows = c.rows;
        nextCalls = 0;
        const int plays = decoder.count("play");
        decoder.stateResults = {0};
        player.PlaybackMonitorTick();
        const QString outcome = nextCalls                       ? "next"
                                : decoder.count("play") > plays ? "repeat"
                                                                : "stop";
        EXPECT_EQ(outcome, c.outcome) << c.mode << ' ' << c.fromList << ' ' << c.rows;
        EXPECT_EQ(State(), nextCalls ? kPlaying : outcome == "repeat" ? kPlaying : kStopped);
    }
}

TEST_F(PlayerFixture, MonitorShowsPositionAndEndsIntro) {
    LoadAndPlay(DecoderFile("i.mp3", {0, true, "t", "a", 128, 44100, 100}));
    decoder.statePos = 9;
    player.PlaybackMonitorTick();
    EXPECT_EQ(Label(2), "00:09");
    EXPECT_EQ(State(), kPlaying);
    options.FormOpt.Check5.setValue(1);
    for (int pos : {10, 11, 12, 13}) {
        LoadAndPlay(DecoderFile("i.mp3"));
        decoder.statePos = pos;
        player.PlaybackMonitorTick();
        EXPECT_EQ(State(), pos <= 12 ? kStopped : kPlaying) << pos;
    }
}

TEST_F(PlayerFixture, MonitorOverMediaControl) {
    const QString mid = MakeFile("x.mid");
    mci.replies["status MediaFile length"] = "60000";
    LoadAndPlay(mid);
    mci.replies["status MediaFile mode"] = "playing";
    mci.replies["status MediaFile position"] = "12345";
    player.PlaybackMonitorTick();
    EXPECT_EQ(player.state().PlayPosSec, 12);
    EXPECT_EQ(Label(2), "00:12");
    mci.replies["status MediaFile mode"] = "Stopped";
    player.PlaybackMonitorTick();
    EXPECT_EQ(State(), kStopped);

    LoadAndPlay(mid);
    mci.results["status MediaFile mode"] = {296};
    player.PlaybackMonitorTick();
    EXPECT_EQ(State(), kError);
}

TEST_F(PlayerFixture, CdTrackEndsAtItsLength) {
    const QString cd = "/dev/sr0/Track03.cda";
    player.hooks().player.CdTrackExists = [](const QString&) { return true; };
    mci.replies["status MediaFile position track 03"] = "100000";
    mci.replies["status MediaFile length track  3"] = "30000";
    LoadAndPlay(cd);
    mci.replies["status MediaFile mode"] = "playing";
    mci.replies["status MediaFile position"] = "129999";
    player.PlaybackMonitorTick();
    EXPECT_EQ(State(), kPlaying);
    EXPECT_EQ(player.state().PlayPosSec, 29);
    mci.replies["status MediaFile position"] = "130000";
    mci.commands.clear();
    player.PlaybackMonitorTick();
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(mci.commands.mid(0, 3), QStringList({"status MediaFile mode",
                                                   "status MediaFile position", "stop MediaFile"}));
}

TEST_F(PlayerFixture, RotationWalksThirtyModes) {
    options.FormOpt.HScroll1.setValue(1);
    player.shared().AnalyzerFlags = 10;
    LoadAndPlay(DecoderFile("r.mp3"));
    ASSERT_TRUE(player.timers().Timer2.isActive());
    QList<int> seen;
    for (int tick = 0; tick < 62; ++tick) {
        player.PlaybackMonitorTick();
        if (tick % 2 == 1) seen << player.shared().ViewType;
    }
    QList<int> expected;
    for (int g : {0, 10, 20, 30, 40, 50}) {
        const int last = g == 0 ? 6 : g == 10 ? 5 : g == 40 ? 2 : g == 50 ? 3 : 4;
        for (int v = 0; v <= last; ++v) expected << g + v;
    }
    expected.removeFirst();
    expected << 0 << 1;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(view.visualizationClears, 1 + 1);  // the load, then mode 15
}

TEST_F(PlayerFixture, DisplayPanelTexts) {
    EXPECT_EQ(MinutesSeconds(75), "01:15");
    EXPECT_EQ(MinutesSeconds(6000), "100:00");
    player.state().TrackLenSec = 185;
    player.shared().TimeMode = 1;
    player.ShowTime(0);
    EXPECT_EQ(Label(2), "-03:05");
    player.state().PlayState = kConvEncode;
    player.shared().TimeMode = 0;
    player.ShowTime(60);
    EXPECT_EQ(Label(2), "-03:05");  // the converter writes its own progress
    EXPECT_EQ(view.seekPos, 60);
    EXPECT_EQ(Player::VersionText(false), "Quorvex  Ver 0.01");
    EXPECT_EQ(ReplyNumber(" 12 345.5x"), 12346);
    EXPECT_EQ(ReplyNumber("abc"), 0);
    EXPECT_EQ(ReplyNumber("99999999999999999999999"), 2147483647);
    player.state().TrackLenSec = 10;
    player.shared().TimeMode = 1;
    player.state().PlayState = kPlaying;
    player.ShowTime(-2147483647);  // a position from outside, never negative time
    EXPECT_EQ(Label(2), "-35791394:07");
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// Play with no track says how to add music while the current list is
// empty; with rows in it the line stays as it was.
TEST_F(PlayerFixture, PlayWithNothingToPlaySaysHowToAddMusic) {
    int rows = 0;
    player.hooks().player.ListRowCount = [&rows](int) { return rows; };
    player.PlayTrack();
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(Label(1), player::AddMusicHint());
    EXPECT_TRUE(Label(1).contains("Ctrl+O"));
    view.labels[1].clear();
    rows = 2;
    player.PlayTrack();
    EXPECT_EQ(Label(1), QString());
}

}  // namespace
}  // namespace quorvex::testing
