// The media-player interface's model: the status and metadata it shows of
// the player, and its requests run on a player over the fakes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <limits>

#include "app/mpris_model.h"
#include "app/mpris_service.h"
#include "player/display_texts.h"
#include "tests/spine/player_fixture.h"

namespace quorvex::testing {
namespace {

using app::MprisControl;
using app::MprisStatus;
using app::MprisTrack;

TEST(MprisStatusTest, FollowsThePlayState) {
    struct Case {
        int16_t state;
        const char* status;
        bool canPause, canSeek, canGoNext;
    };
    // With a file loaded, 60 s long, and a list of three rows.
    const Case cases[] = {
        {player::kStopped, "Stopped", false, false, true},
        {player::kPlaying, "Playing", true, true, true},
        {player::kPaused, "Paused", true, true, true},
        {player::kError, "Stopped", false, false, true},
        {player::kLoading, "Stopped", false, false, true},
        {player::kWaiting, "Stopped", false, false, true},
        // The converter holds the player: nothing may be asked of it.
        {player::kConvDecode, "Stopped", false, false, false},
        {player::kConvEncode, "Stopped", false, false, false},
    };
    for (const Case& c : cases) {
        player::PlayerState st;
        st.PlayState = c.state;
        st.CurrentFile = "/music/a.mp3";
        st.TrackLenSec = 60;
        const MprisStatus s = app::StatusOf(st, MprisTrack{}, 3);
        SCOPED_TRACE(c.state);
        EXPECT_EQ(s.playbackStatus, QString::fromLatin1(c.status));
        EXPECT_EQ(s.canPause, c.canPause);
        EXPECT_EQ(s.canSeek, c.canSeek);
        EXPECT_EQ(s.canGoNext, c.canGoNext);
        EXPECT_EQ(s.canGoPrevious, c.canGoNext);
    }
    // No track and no rows: nothing to play, nothing to walk; a track of
    // unknown length cannot be sought.
    player::PlayerState st;
    EXPECT_FALSE(app::StatusOf(st, MprisTrack{}, 0).canPlay);
    EXPECT_FALSE(app::StatusOf(st, MprisTrack{}, 0).canGoNext);
    st.PlayState = player::kPlaying;
    st.CurrentFile = "/music/a.mp3";
    EXPECT_TRUE(app::StatusOf(st, MprisTrack{}, 0).canPlay);
    EXPECT_FALSE(app::StatusOf(st, MprisTrack{}, 0).canSeek);
}

TEST(MprisStatusTest, MetadataAndWhatChanged) {
    MprisTrack none;
    QVariantMap m = app::MetadataOf(none);
    EXPECT_EQ(m.keys(), QStringList{"mpris:trackid"});
    EXPECT_EQ(m.value("mpris:trackid").toString(), QString::fromLatin1(app::kMprisNoTrack));

    MprisTrack t{"/org/quorvex/Quorvex/track/7", "/music/ä b#1.mp3", "Title", "Artist", "", 61000000, {}};
    m = app::MetadataOf(t);
    EXPECT_EQ(m.value("mpris:trackid").toString(), t.trackId);
    EXPECT_EQ(m.value("mpris:length").toLongLong(), 61000000);
    EXPECT_EQ(m.value("xesam:title").toString(), "Title");
    EXPECT_EQ(m.value("xesam:artist").toStringList(), QStringList{"Artist"});
    EXPECT_FALSE(m.contains("xesam:album"));  // empty texts are left out
    // The URL is encoded: a '#' in a file name must not end the path.
    EXPECT_EQ(m.value("xesam:url").toString(), "file:///music/%C3%A4%20b%231.mp3");
    EXPECT_EQ(app::LocalPathOfUri(m.value("xesam:url").toString()), t.path);
    EXPECT_FALSE(m.contains("mpris:artUrl"));  // no art
    MprisTrack withArt = t;
    withArt.artUrl = "file:///cache/quorvex/art/0a.jpg";
    EXPECT_EQ(app::MetadataOf(withArt).value("mpris:artUrl").toString(), withArt.artUrl);
    MprisStatus plain, art;
    plain.track = t;
    art.track = withArt;
    EXPECT_FALSE(plain == art);
    EXPECT_EQ(app::ChangedProperties(plain, art), QStringList{"Metadata"});

    MprisStatus a, b;
    a.playbackStatus = b.playbackStatus = "Stopped";
    EXPECT_TRUE(app::ChangedProperties(a, b).isEmpty());
    b.playbackStatus = "Playing";
    b.canPause = true;
    b.track = t;
    EXPECT_EQ(app::ChangedProperties(a, b),
              QStringList({"PlaybackStatus", "CanPause", "Metadata"}));
}

TEST(MprisStatusTest, PlayModeAsLoopStatusAndShuffle) {
    using player::kProgram;
    using player::kRandom;
    using player::kRepeat;
    using player::kSingle;
    struct Read {
        int16_t mode;
        const char* loop;
        bool shuffle;
    } reads[] = {{kSingle, "None", false},
                 {kRepeat, "Track", false},
                 {kProgram, "Playlist", false},
                 {kRandom, "Playlist", true},
                 {-2, "None", false}};  // a stray mode from the settings file
    for (const Read& r : reads) {
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(app::LoopStatusOf(r.mode), QString::fromLatin1(r.loop));
        EXPECT_EQ(app::ShuffleOf(r.mode), r.shuffle);
        player::PlayerState st;
        st.PlayMode = r.mode;
        st.PlayState = player::kConvDecode;  // shown even while converting
        EXPECT_EQ(app::StatusOf(st, MprisTrack{}, 0).loopStatus, QString::fromLatin1(r.loop));
        EXPECT_EQ(app::StatusOf(st, MprisTrack{}, 0).shuffle, r.shuffle);
    }
    struct Write {
        int16_t from;
        const char* loop;  // nullptr: Shuffle is written
        bool shuffle;
        int16_t to;
    } writes[] = {
        {kProgram, "None", false, kSingle},
        {kSingle, "Track", false, kRepeat},
        {kRepeat, "Playlist", false, kProgram},
        {kRandom, "Track", false, kRepeat},     // a loop leaves shuffle
        {kRandom, "None", false, kSingle},
        {kRandom, "Playlist", false, kRandom},  // already looping the list
        {kRepeat, "Shuffle", false, -1},        // no such status
        {kRepeat, "", false, -1},
        {kSingle, nullptr, true, kRandom},
        {kRepeat, nullptr, true, kRandom},
        {kRandom, nullptr, false, kProgram},
        {kRepeat, nullptr, false, kRepeat},
        {kRandom, nullptr, true, kRandom},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(::testing::Message() << w.from << " " << (w.loop ? w.loop : "shuffle") << " "
                                          << w.shuffle);
        const int16_t to = w.loop ? app::ModeOfLoopStatus(QString::fromLatin1(w.loop), w.from)
                                  : app::ModeOfShuffle(w.shuffle, w.from);
        EXPECT_EQ(to, w.to);
    }
}

TEST(MprisStatusTest, VolumeToTheBarsPercent) {
    const struct {
        double volume;
        int percent;
    } cases[] = {{0.0, 0},     {0.5, 50},   {1.0, 100},  {0.304, 30},   {0.305, 31},
                 {-0.2, 0},    {1.7, 100},  {1e300, 100}, {-1e300, 0},
                 {std::numeric_limits<double>::infinity(), 100},
                 {std::numeric_limits<double>::quiet_NaN(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(app::VolumePercentOf(c.volume), c.percent);
    }
    MprisStatus a, b;
    b.loopStatus = "Track";
    b.shuffle = true;
    b.volume = 0.5;
    EXPECT_EQ(app::ChangedProperties(a, b), QStringList({"LoopStatus", "Shuffle", "Volume"}));
}

TEST(MprisStatusTest, OnlyLocalFilesOpen) {
    EXPECT_EQ(app::LocalPathOfUri("file:///a/b.mp3"), "/a/b.mp3");
    EXPECT_EQ(app::LocalPathOfUri("/a/b.mp3"), "/a/b.mp3");
    EXPECT_EQ(app::LocalPathOfUri("http://example.org/b.mp3"), "");
    EXPECT_EQ(app::LocalPathOfUri("b.mp3"), "");
    EXPECT_EQ(app::LocalPathOfUri("file:b.mp3"), "");
    EXPECT_EQ(app::LocalPathOfUri(""), "");
}

// OpenUri hands on only paths of files; text that a command line would
// read as options ("/t" to the tray, "/m3" a mode) opens nothing.
class MprisOpenUriTest : public PlayerFixture {};

TEST_F(MprisOpenUriTest, OnlyFilesAreOpenedNeverOptions) {
    const QString song = dir.filePath("p");  // a file named like an option
    QFile(song).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath("list.m3u");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    app::MprisService service(player, {}, {});
    QStringList opened;
    service.openFile = [&opened](const QString& path) { opened << path; };
    for (const QString& uri : {QStringLiteral("/t"), QStringLiteral("/p"), QStringLiteral("/m3"),
                               QStringLiteral("/t /p"), QStringLiteral("file:///t"), dir.path(),
                               fifo, QStringLiteral("file:") + fifo, dir.filePath("missing.mp3")}) {
        service.OpenUri(uri);
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    service.OpenUri(song);
    service.OpenUri(QUrl::fromLocalFile(song).toString());
    EXPECT_EQ(opened, QStringList({song, song}));
}

class MprisControlTest : public PlayerFixture {
  protected:
    MprisControlTest() : control(player) {
        player.hooks().player.NextTrack = [this] { ++nexts; };
        player.hooks().player.PreviousTrack = [this] { ++previouses; };
        player.hooks().player.ListRowCount = [](int list) { return list == 1 ? 2 : 0; };
        song = DecoderFile("a.mp3", {3, true, "T", "A", 128, 44100, 100});
    }
    MprisControl control;
    QString song;
    int nexts = 0, previouses = 0;
};

TEST_F(MprisControlTest, TransportAsTheButtons) {
    Load(song);
    ASSERT_EQ(State(), player::kStopped);
    control.Pause();  // nothing plays: nothing to pause
    EXPECT_EQ(State(), player::kStopped);
    control.Play();
    EXPECT_EQ(State(), player::kPlaying);
    EXPECT_EQ(player.state().TrackFromList, 1);  // as the play button
    control.Play();  // already playing: no new start
    EXPECT_EQ(decoder.count("play"), 1);
    control.PlayPause();
    EXPECT_EQ(State(), player::kPaused);
    control.Play();  // from pause, play resumes
    EXPECT_EQ(State(), player::kPlaying);
    control.Pause();
    EXPECT_EQ(State(), player::kPaused);
    player.ToggleHighPitch();
    control.Stop();
    EXPECT_EQ(State(), player::kStopped);
    EXPECT_EQ(player.state().TrackFromList, 0);
    EXPECT_EQ(player.state().PitchMode, player::kPitchNormal);  // speed reset, as the stop button

    control.Next();
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(player.state().TrackFromList, 1);
    control.Previous();
    EXPECT_EQ(previouses, 1);
    EXPECT_EQ(player.state().TrackFromList, 2);

    // The list shown has no rows: nothing to walk.
    EXPECT_FALSE(control.status(MprisTrack{}).canGoNext);
    player.state().CurrentListNo = 1;
    EXPECT_TRUE(control.status(MprisTrack{}).canGoNext);

    // The converter holds the player: every request is refused.
    player.state().PlayState = player::kConvDecode;
    control.Next();
    control.Play();
    control.Stop();
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(State(), player::kConvDecode);
}

TEST_F(MprisControlTest, SeekWithinTheTrack) {
    EXPECT_FALSE(control.Seek(5000000));  // nothing plays
    LoadAndPlay(song);
    player.state().PlayPosSec = 30;
    EXPECT_EQ(control.positionUs(), 30000000);
    decoder.calls.clear();
    EXPECT_TRUE(control.Seek(10400000));  // whole seconds, as the seek bar
    EXPECT_EQ(player.state().PlayPosSec, 40);
    EXPECT_TRUE(decoder.calls.contains("seek 40"));
    EXPECT_TRUE(control.Seek(-1000000000));  // before the start: the start
    EXPECT_EQ(player.state().PlayPosSec, 0);
    EXPECT_TRUE(control.Seek(INT64_MIN));  // no wrap-around
    EXPECT_EQ(player.state().PlayPosSec, 0);
    EXPECT_FALSE(control.Seek(INT64_MAX));  // beyond the end: the next track
    EXPECT_EQ(nexts, 1);

    const QString id = "/org/quorvex/Quorvex/track/1";
    EXPECT_FALSE(control.SetPosition("/org/quorvex/Quorvex/track/0", id, 5000000));
    EXPECT_FALSE(control.SetPosition(id, id, -1));
    EXPECT_FALSE(control.SetPosition(id, id, 101000000));
    EXPECT_EQ(player.state().PlayPosSec, 0);
    EXPECT_TRUE(control.SetPosition(id, id, 75000000));
    EXPECT_EQ(player.state().PlayPosSec, 75);
    EXPECT_TRUE(decoder.calls.contains("seek 75"));
}

TEST_F(MprisControlTest, ModeAndVolumeAsTheWindowSetsThem) {
    int modeChanges = 0;
    QList<int> volumes;
    QObject::connect(&player, &player::Player::playModeChanged, [&modeChanges] { ++modeChanges; });
    QObject::connect(&player, &player::Player::volumeRequested, [&volumes](int percent) { volumes << percent; });
    player.state().PlayMode = player::kProgram;
    control.SetLoopStatus("Track");
    EXPECT_EQ(player.state().PlayMode, player::kRepeat);
    EXPECT_EQ(Label(8), player::PlayModeName(player::kRepeat));  // the mode label follows
    EXPECT_EQ(modeChanges, 1);
    control.SetShuffle(true);
    EXPECT_EQ(player.state().PlayMode, player::kRandom);
    EXPECT_EQ(Label(8), player::PlayModeName(player::kRandom));
    EXPECT_TRUE(control.status(MprisTrack{}).shuffle);
    control.SetLoopStatus("Bogus");
    control.SetShuffle(true);  // no change: no signal
    EXPECT_EQ(modeChanges, 2);
    control.SetShuffle(false);
    EXPECT_EQ(player.state().PlayMode, player::kProgram);
    EXPECT_EQ(modeChanges, 3);
    player.StepPlayMode();  // the window's mode label
    EXPECT_EQ(control.status(MprisTrack{}).loopStatus, "Playlist");
    EXPECT_EQ(modeChanges, 4);

    control.SetVolume(0.25);
    control.SetVolume(-3);
    control.SetVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(volumes, QList<int>({25, 0}));
    player.shared().VolumePercent = 40;
    EXPECT_DOUBLE_EQ(control.status(MprisTrack{}).volume, 0.4);
}

}  // namespace
}  // namespace quorvex::testing
