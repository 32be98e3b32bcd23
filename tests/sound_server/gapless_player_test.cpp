// Rows of a list played one into the next through a private PulseAudio
// server, the sink's monitor recorded: the cuts of one piece line up in
// what is heard, and what the user does while a row is queued wins.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>

#include "platform/mci_media_control.h"
#include "platform/random_source.h"
#include "player/player.h"
#include "playlist/player_binding.h"
#include "playlist/playlists.h"
#include "pulse_server.h"
#include "qt_printers.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/spine/real_media.h"
#include "tests/sound_server/tone_order.h"
#include "tests/spine/test_app.h"
#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::player;
constexpr int kRate = PrivatePulseServer::kRate;

// Music-like sound: noise under a slowly moving envelope with two drifting
// partials; the same value for the same frame whenever it is asked.
double PieceAt(int c, long i) {
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(c + 1) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double noise = (h >> 8) / double(1 << 24) - 0.5;
    const double t = double(i) / kRate;
    const double env = 0.55 + 0.35 * std::sin(2 * fixtures::kPi * 1.3 * t);
    return env * (0.3 * noise + 0.2 * std::sin(2 * fixtures::kPi * (220 + 40 * t) * t + c) +
                  0.15 * std::sin(2 * fixtures::kPi * 1375 * t));
}

enum class Format { Wave, Flac, Mp3 };
const char* FormatName(Format f) { return f == Format::Wave ? "wav" : f == Format::Flac ? "flac" : "mp3"; }

// Left channel of interleaved stereo frames.
int16_t Left(const std::vector<int16_t>& lr, long frame) { return lr[static_cast<size_t>(2 * frame)]; }
long Frames(const std::vector<int16_t>& lr) { return static_cast<long>(lr.size() / 2); }

// Where frames [r0, r0 + n) of ref stand in rec, searched from `from` to
// `to`: the offset of ref's frame 0 with the least squared difference;
// *residual gets that difference relative to the reference's energy.
long Locate(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref, long r0, long n,
            long from, long to, double* residual) {
    n = std::min(n, Frames(ref) - r0);
    double energy = 0;
    for (long k = 0; k < n; ++k) energy += double(Left(ref, r0 + k)) * Left(ref, r0 + k);
    from += r0;
    to += r0;
    long best = -1;
    double bestSsd = 0;
    for (long off = std::max(0L, from); off <= to && off + n <= Frames(rec); ++off) {
        double ssd = 0;
        for (long k = 0; k < n && (best < 0 || ssd < bestSsd); ++k) {
            const double d = double(Left(rec, off + k)) - Left(ref, r0 + k);
            ssd += d * d;
        }
        if (best < 0 || ssd < bestSsd) best = off, bestSsd = ssd;
    }
    if (residual) *residual = energy > 0 ? bestSsd / energy : 1;
    return best - r0;
}

class GaplessPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        unsetenv("QUORVEX_ALSA_DEVICE");  // the native output, to the server below
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        QString reason;
        ASSERT_TRUE(decoder = InitRealDecoder(&reason)) << reason.toStdString();
        player = std::make_unique<Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        playlist::AttachPlaylists(player->hooks(), lists, *player, random);
        QObject::connect(player.get(), &Player::trackChanged, [this] {
            if (!player->state().CurrentFile.isEmpty()) heardFiles << player->state().CurrentFile;
        });
    }
    void TearDown() override {
        if (!player) return;
        player->StopTrack();
        decoder->close();
        decoder->free();
    }
    std::string Dir() const { return server.dir(); }
    // Frames [from, from + frames) of the piece as a file of the format;
    // what the decoder is to play of it (the samples, or mpg123's decode).
    QString Cut(Format f, const std::string& name, long from, long frames,
                std::vector<int16_t>* played) {
        const std::string wav = Dir() + "/" + name + ".wav";
        fixtures::WriteAll(wav, fixtures::Wave([from](int c, long i) { return PieceAt(c, i + from); },
                                               frames, kRate, 2, 16));
        std::string path = wav;
        if (f == Format::Flac) {
            path = Dir() + "/" + name + ".flac";
            EXPECT_TRUE(testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-i", QString::fromStdString(wav),
                                       "-c:a", "flac", QString::fromStdString(path)}));
        } else if (f == Format::Mp3) {
            path = Dir() + "/" + name + ".mp3";
            EXPECT_TRUE(fixtures::Lame(wav, path, "-b 192"));
        }
        if (played) {
            *played = f == Format::Mp3 ? fixtures::Mpg123Reference(path, Dir() + "/" + name + ".ref.wav")
                                       : fixtures::WaveAsPlayed(fixtures::ReadAll(wav));
        }
        return QString::fromStdString(path);
    }
    QString ToneRow(const std::string& name, double hz, double seconds) {
        const std::string path = Dir() + "/" + name + ".wav";
        const long n = std::lround(seconds * kRate);
        fixtures::WriteAll(path, fixtures::Wave(
                                     [hz](int c, long i) {
                                         return 0.4 * std::sin(2 * fixtures::kPi * hz * i / kRate + c);
                                     },
                                     n, kRate, 2, 16));
        return QString::fromStdString(path);
    }
    void SetRows(const QStringList& rows) {
        lists.Clear();
        for (const QString& r : rows) lists.AddRow(r, 0);
    }
    // Plays row `row` of list A in `mode` as a double-click does.
    void PlayRow(int row, int16_t mode) {
        player->state().CurrentListNo = 0;
        player->SetPlayMode(mode);
        lists.PlayRow(row);
        ASSERT_EQ(player->state().PlayState, kPlaying) << view.labels[6].toStdString();
    }
    // Lets the player's timers run until done() or the time is up.
    void RunUntil(const std::function<bool()>& done, int ms) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    // Waits until the queued row is settled.
    void RunUntilQueued() {
        RunUntil([this] { return !player->queuedPath().isEmpty(); }, 2000);
        ASSERT_FALSE(player->queuedPath().isEmpty());
    }
    bool Stopped() { return player->state().PlayState == kStopped; }

    PrivatePulseServer server;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    platform::MciMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    platform::RandomSource random{11};
    playlist::Playlists lists;
    std::unique_ptr<Player> player;
    QStringList heardFiles;
};

// A tone row tagged by metaflac with a track gain.
QString TaggedTone(const std::string& dir, const std::string& name, double amp, double seconds, const char* gain) {
    const std::string wav = dir + "/" + name + ".wav", flac = dir + "/" + name + ".flac";
    fixtures::WriteAll(wav, fixtures::Wave(fixtures::Tone(440, amp, kRate), std::lround(seconds * kRate), kRate, 2, 16));
    EXPECT_TRUE(fixtures::Run("ffmpeg -v error -y -i '" + wav + "' -c:a flac '" + flac + "'"));
    EXPECT_TRUE(fixtures::Run("metaflac '--set-tag=REPLAYGAIN_TRACK_GAIN=" + std::string(gain) + "' '" + flac + "'"));
    return QString::fromStdString(flac);
}

// RMS in dBFS of seconds [from, to) after the recorded sound starts.
double LevelDb(const std::vector<int16_t>& lr, double from, double to) {
    long start = 0;
    while (start < Frames(lr) && std::abs(Left(lr, start)) < 300) ++start;
    const size_t a = static_cast<size_t>(start + std::lround(from * kRate));
    const size_t n = static_cast<size_t>(std::lround((to - from) * kRate));
    EXPECT_LE(2 * (a + n), lr.size()) << "the recording is too short";
    return 20 * std::log10(std::max(fixtures::Rms(lr, a, n, 0), 1e-3) / 32768);
}

// The ReplayGain option as the player hands it over: rows tagged 6 dB apart
// join at one level in track mode; a change while a row plays is heard in
// it at once.
TEST_F(GaplessPlayer, ReplayGainOptionEvensRowsAndActsOnThePlayingOne) {
    const QString loud = TaggedTone(Dir(), "loud", 0.5, 2, "-8.00 dB");
    const QString quiet = TaggedTone(Dir(), "quiet", 0.25, 2, "-2.00 dB");
    options.FormOpt.GainOption.select(1);
    SetRows({loud, quiet});
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kProgram));
    RunUntil([&] { return heardFiles.size() >= 2; }, 6000);
    RunUntil([] { return false; }, 1900);
    player->StopTrack();
    std::vector<int16_t> heard = rec.Stop();
    ASSERT_GE(heardFiles.size(), 2) << heardFiles.join(", ").toStdString();
    const double stored = 20 * std::log10(0.5 / std::sqrt(2.0));
    EXPECT_NEAR(LevelDb(heard, 0.3, 1.7), stored - 8, 0.5);
    EXPECT_NEAR(LevelDb(heard, 2.3, 3.7), stored - 8, 0.5) << "the quieter row, raised 6 dB";

    // Off while a row plays: from then on at its stored level.
    const QString longer = TaggedTone(Dir(), "longer", 0.5, 4, "-8.00 dB");
    SetRows({longer});
    auto rec2 = server.Record();
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kSingle));
    RunUntil([] { return false; }, 1000);
    options.FormOpt.GainOption.select(0);
    player->ApplyReplayGain();
    RunUntil([this] { return Stopped(); }, 5000);
    heard = rec2.Stop();
    EXPECT_NEAR(LevelDb(heard, 0.2, 0.8), stored - 8, 0.5);
    EXPECT_NEAR(LevelDb(heard, 1.8, 3.6), stored, 0.5) << "the change waited for the next row";
}

struct JoinCase {
    Format format;
    int16_t mode;
};

class GaplessJoins : public GaplessPlayer, public ::testing::WithParamInterface<JoinCase> {};

// Cuts of one piece played as rows: each heard cut starts at the frame right
// after the last frame of the cut before it.
TEST_P(GaplessJoins, CutsOfOnePieceLineUpInWhatIsHeard) {
    const auto [format, mode] = GetParam();
    // Cut points that are no frame boundary of any codec.
    const std::vector<long> cuts = mode == kRepeat ? std::vector<long>{0, 52377}
                                   : mode == kProgram ? std::vector<long>{0, 66150 + 777, 132300}
                                                      : std::vector<long>{0, 44100 + 333, 88200 + 555, 132300};
    QStringList rows;
    std::vector<std::vector<int16_t>> played;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        played.emplace_back();
        rows << Cut(format, "cut" + std::to_string(k), cuts[k], cuts[k + 1] - cuts[k], &played.back());
        ASSERT_FALSE(played.back().empty());
    }
    SetRows(rows);
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, mode));
    // Every row once more than the list holds: the wrap (or the repeat) joins too.
    const int joins = mode == kRepeat ? 2 : static_cast<int>(rows.size());
    RunUntil([&] { return heardFiles.size() > joins; }, 12000);
    QThread::msleep(300);
    player->StopTrack();
    const std::vector<int16_t> heard = rec.Stop();
    ASSERT_GT(heardFiles.size(), joins) << heardFiles.join(", ").toStdString();
    ASSERT_EQ(heardFiles.front(), rows.front());

    // The first row by a stretch inside it (the recording may miss its
    // first milliseconds).
    double residual = 0;
    long at = Locate(heard, played[0], 8192, 2048, -8192, Frames(heard), &residual);
    EXPECT_LT(residual, 0.01) << "the first row is not in the recording";
    // Each file heard after the first: where it stands against the end of
    // the one before it (a gap of up to a second is searched for).
    for (int k = 1; k <= joins; ++k) {
        const int before = static_cast<int>(rows.indexOf(heardFiles[k - 1]));
        const int now = static_cast<int>(rows.indexOf(heardFiles[k]));
        ASSERT_GE(now, 0);
        const long expected = at + Frames(played[static_cast<size_t>(before)]);
        const long found =
            Locate(heard, played[static_cast<size_t>(now)], 0, 2048, expected - 2000, expected + kRate, &residual);
        EXPECT_LT(residual, 0.01) << "join " << k << ": the row is not heard";
        if (format == Format::Mp3) {
            EXPECT_LE(std::abs(found - expected), 2) << "join " << k;
        } else {
            EXPECT_EQ(found - expected, 0) << "join " << k;
            // Sample-exact: the frames around the join are the piece's own.
            long differ = 0;
            for (long i = 0; i < 2048; ++i) {
                differ += Left(heard, found + i) != Left(played[static_cast<size_t>(now)], i);
            }
            EXPECT_EQ(differ, 0) << "join " << k;
        }
        at = found;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndModes, GaplessJoins,
    ::testing::Values(JoinCase{Format::Wave, kProgram}, JoinCase{Format::Flac, kProgram},
                      JoinCase{Format::Mp3, kProgram}, JoinCase{Format::Wave, kRandom},
                      JoinCase{Format::Flac, kRandom}, JoinCase{Format::Mp3, kRandom},
                      JoinCase{Format::Wave, kRepeat}, JoinCase{Format::Flac, kRepeat},
                      JoinCase{Format::Mp3, kRepeat}),
    [](const ::testing::TestParamInfo<JoinCase>& info) {
        const char* mode = info.param.mode == kProgram ? "Program" : info.param.mode == kRandom ? "Random" : "Repeat";
        return std::string(FormatName(info.param.format)) + mode;
    });

// What the user does while the next row is queued, one case each: the rows
// heard afterwards, by the player and in the recording.
TEST_F(GaplessPlayer, WhatTheUserDoesWhileARowIsQueuedWins) {
    const double hz[] = {440, 660, 990, 1320, 1760};
    QStringList tones;
    for (int k = 0; k < 5; ++k) tones << ToneRow("tone" + std::to_string(k), hz[k], 0.8);
    const QStringList three = tones.mid(0, 3);
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList heard;  // after the first row
        bool stops;
        QStringList rows;  // list A before the action (empty: the first three tones)
    };
    const std::string m3u = Dir() + "/other.m3u";
    fixtures::WriteAll(m3u, tones[3].toStdString() + "\n" + tones[4].toStdString() + "\n");
    const std::vector<Case> cases = {
        {"double-click on another row", [&] { lists.PlayRow(2); }, {tones[2], tones[0]}, false, {}},
        {"mode to SINGLE", [&] { player->SetPlayMode(kSingle); }, {}, true, {}},
        {"queued row deleted",
         [&] {
             lists.list(0).selectOnly({1});
             lists.DeleteSelected();
         },
         {tones[2]}, false, {}},
        {"list cleared", [&] { lists.Clear(); }, {}, true, {}},
        {"list sorted by file name", [&] { lists.SortMenu(4); }, {tones[1]}, false,
         {tones[0], tones[2], tones[1]}},
        {"new list loaded",
         [&] {
             lists.Clear();
             lists.LoadPlaylistFile(QString::fromStdString(Dir()) + "/", "other.m3u", 0);
         },
         {tones[3]}, false, {}},
        {"stop", [&] { player->Stop(); }, {}, true, {}},
        {"seek", [&] { player->SeekToPosition(0, 1); }, {tones[1]}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList rows = c.rows.isEmpty() ? three : c.rows;
        SetRows(rows);
        heardFiles.clear();
        auto rec = server.Record();
        ASSERT_NO_FATAL_FAILURE(PlayRow(0, kProgram));
        ASSERT_NO_FATAL_FAILURE(RunUntilQueued());
        ASSERT_EQ(player->queuedPath(), rows[1]);
        QThread::msleep(200);
        c.act();
        const QStringList& expected = c.heard;
        if (c.stops) {
            RunUntil([&] { return Stopped(); }, 3000);
            EXPECT_TRUE(Stopped());
            QThread::msleep(300);
        } else {
            RunUntil([&] { return heardFiles.size() > expected.size(); }, 5000);
            QThread::msleep(400);  // the last row heard long enough to tell its tone
        }
        player->StopTrack();
        const std::vector<int16_t> heard = rec.Stop();
        QStringList after = heardFiles.mid(1, expected.size());
        EXPECT_EQ(after, expected) << heardFiles.join(", ").toStdString();
        if (c.stops) {
            EXPECT_EQ(heardFiles.size(), 1) << heardFiles.join(", ").toStdString();
        }
        // The recording heard the same rows, in the same order.
        const std::vector<double> order = ToneOrder(heard, kRate);
        QStringList rowsHeard = heardFiles.mid(0, expected.size() + 1);
        if (order.size() < static_cast<size_t>(rowsHeard.size())) {
            ADD_FAILURE() << order.size() << " tones heard for " << rowsHeard.size() << " rows";
            continue;
        }
        for (int k = 0; k < rowsHeard.size(); ++k) {
            EXPECT_NEAR(order[static_cast<size_t>(k)], hz[tones.indexOf(rowsHeard[k])], 20) << k;
        }
        if (c.stops) {
            EXPECT_EQ(order.size(), 1u) << "a queued row was heard after all";
        }
    }
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// At the join the new row is shown as a load shows it, while the sound goes on.
TEST_F(GaplessPlayer, AtTheJoinTheDisplayShowsTheNewRow) {
    const QString a = ToneRow("short", 440, 0.6), b = ToneRow("long", 660, 2.2);
    SetRows({a, b});
    QStringList tips;
    QObject::connect(player.get(), &Player::trackTitleChanged,
                     [&](const QString& title, const QString& artist) { tips << title + "/" + artist; });
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kProgram));
    EXPECT_EQ(view.labels[3], "00:00");
    RunUntil([&] { return heardFiles.size() >= 2; }, 4000);
    ASSERT_EQ(heardFiles, (QStringList{a, b}));
    EXPECT_EQ(player->state().PlayState, kPlaying);
    EXPECT_EQ(player->state().CurrentFile, b);
    EXPECT_EQ(player->state().ListPos[0], 1);
    EXPECT_EQ(player->state().TrackLenSec, 2);
    EXPECT_EQ(view.labels[3], "00:02");  // the length of the new row
    EXPECT_EQ(view.labels[6], "PLAY");
    EXPECT_EQ(view.labels[7], "WAV");
    EXPECT_LE(player->state().PlayPosSec, 1);  // its own time, from 0
    EXPECT_EQ(tips.size(), 2);
    EXPECT_EQ(tips.value(1), "WAVE PCM/long.wav");
    // The next row after it is settled at once: the list wraps to the first.
    EXPECT_EQ(player->queuedPath(), a);
}

// A media-control track's end is acted on between the monitor's ticks.
TEST_F(GaplessPlayer, AMediaControlTracksEndIsNoticedBetweenMonitorTicks) {
    const QString wma = QString::fromStdString(Dir() + "/end.wma");
    ASSERT_TRUE(MakeWma(wma, 1));
    const QString after = ToneRow("after", 440, 1.0);
    SetRows({wma, after});
    player->timers().Timer1.setInterval(60000);  // only the end watch can see the end
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kProgram));
    QElapsedTimer t;
    t.start();
    RunUntil([&] { return player->state().CurrentFile == after; }, 5000);
    EXPECT_EQ(player->state().CurrentFile, after);
    EXPECT_EQ(player->state().PlayState, kPlaying);
    EXPECT_LT(t.elapsed(), 2500) << "the one-second track's end went unnoticed for a while";
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// A media-control file's path goes as data: a name with double quotes and
// command words in it plays.
TEST_F(GaplessPlayer, AMediaControlFileWhoseNameHoldsQuotesPlays) {
    const QString wma = QString::fromStdString(Dir() + "/say \"hi\" alias x type sequencer.wma");
    ASSERT_TRUE(MakeWma(wma, 1));
    SetRows({wma});
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kSingle));
    EXPECT_EQ(player->state().CurrentFile, wma);
    RunUntil([&] { return Stopped(); }, 4000);
    EXPECT_TRUE(Stopped()) << "it did not play to its end";
}

// The sound server going away while a track plays is an error, not its end.
TEST_F(GaplessPlayer, ALostSoundServerIsAnErrorNotTheEnd) {
    const QString a = ToneRow("lost", 440, 4.0), b = ToneRow("never", 660, 1.0);
    SetRows({a, b});
    ASSERT_NO_FATAL_FAILURE(PlayRow(0, kProgram));
    RunUntil([] { return false; }, 500);
    server.Stop();
    RunUntil([&] { return player->state().PlayState == kError; }, 4000);
    EXPECT_EQ(player->state().PlayState, kError);
    EXPECT_EQ(view.labels[6], "ERROR");
    EXPECT_FALSE(heardFiles.contains(b)) << "the next row was taken for the lost one's end";
}

}  // namespace
}  // namespace quorvex::testing
