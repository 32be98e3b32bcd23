// An album ripped as one FLAC file with a Shift-JIS cue sheet, played
// through a private PulseAudio server and recorded from the sink's monitor:
// each row plays exactly its span of the file, the next row of the file
// follows it without a gap, and a seek stays inside the span.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringEncoder>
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
#include "tests/spine/test_app.h"
#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::player;
constexpr int kRate = PrivatePulseServer::kRate;

// Noise under two partials: every frame differs from its neighbours, so a
// frame out of place shows.
double PieceAt(int c, long i) {
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(c + 1) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double noise = (h >> 8) / double(1 << 24) - 0.5;
    const double t = double(i) / kRate;
    return 0.3 * noise + 0.2 * std::sin(2 * fixtures::kPi * (220 + 40 * t) * t + c);
}

// The file: 8 s; the tracks start at 0, 2 s 37 frames and 5 s 50 frames
// (CD frames of 588 samples: no FLAC block boundary).
constexpr long kFileFrames = 8L * kRate;
constexpr long kStart2 = 2L * kRate + 37 * 588;
constexpr long kStart3 = 5L * kRate + 50 * 588;

const char* const kSheet =
    "PERFORMER \"さくら合唱団\"\r\n"
    "TITLE \"春の歌集\"\r\n"
    "FILE \"album.wav\" WAVE\r\n"  // as ripped; the FLAC beside it is found
    "  TRACK 01 AUDIO\r\n    TITLE \"はじまり\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"桜並木\"\r\n    INDEX 00 00:02:00\r\n    INDEX 01 00:02:37\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"おわり\"\r\n    INDEX 01 00:05:50\r\n";

int16_t Left(const std::vector<int16_t>& lr, long frame) { return lr[static_cast<size_t>(2 * frame)]; }
long Frames(const std::vector<int16_t>& lr) { return static_cast<long>(lr.size() / 2); }

// Where piece frame `r0` stands in rec (frames [r0, r0 + 2048) matched
// exactly), searched over rec frames [from, to); -1 when nowhere.
long Find(const std::vector<int16_t>& rec, const std::vector<int16_t>& piece, long r0, long from, long to) {
    for (long at = std::max(0L, from); at < to && at + 2048 <= Frames(rec); ++at) {
        long k = 0;
        while (k < 2048 && Left(rec, at + k) == Left(piece, r0 + k)) ++k;
        if (k == 2048) return at;
    }
    return -1;
}

// Frames of rec from `at` that differ from piece frames [r0, r0 + n).
long Differences(const std::vector<int16_t>& rec, long at, const std::vector<int16_t>& piece, long r0, long n) {
    long d = 0;
    for (long k = 0; k < n; ++k)
        d += at + k >= Frames(rec) || rec[static_cast<size_t>(2 * (at + k))] != piece[static_cast<size_t>(2 * (r0 + k))] ||
             rec[static_cast<size_t>(2 * (at + k) + 1)] != piece[static_cast<size_t>(2 * (r0 + k) + 1)];
    return d;
}

class CuePlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        unsetenv("QUORVEX_ALSA_DEVICE");
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        QString reason;
        ASSERT_TRUE(decoder = InitRealDecoder(&reason)) << reason.toStdString();
        player = std::make_unique<Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        playlist::AttachPlaylists(player->hooks(), lists, *player, random);
        QObject::connect(player.get(), &Player::trackChanged, [this] {
            if (!player->state().CurrentFile.isEmpty()) heard << player->state().CurrentFile;
        });
        // The album: a 16-bit WAVE encoded to FLAC, the WAVE removed.
        const std::string dir = server.dir();
        const std::string wav = dir + "/album.wav";
        const std::string wave = fixtures::Wave(PieceAt, kFileFrames, kRate, 2, 16);
        piece = fixtures::WaveAsPlayed(wave);
        fixtures::WriteAll(wav, wave);
        ASSERT_TRUE(testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-i", QString::fromStdString(wav),
                                            "-c:a", "flac", QString::fromStdString(dir + "/album.flac")}));
        std::remove(wav.c_str());
        QStringEncoder sjis("Shift_JIS");
        const QByteArray sheet = sjis(QString::fromUtf8(kSheet));
        fixtures::WriteAll(dir + "/album.cue", sheet.toStdString());
        cue = QString::fromStdString(dir + "/album.cue");
        lists.DropItems({cue}, 0);
        ASSERT_EQ(lists.rowCount(0), 3);
    }
    void TearDown() override {
        if (!player) return;
        player->StopTrack();
        decoder->close();
        decoder->free();
    }
    void PlayRow(int row) {
        player->state().CurrentListNo = 0;
        player->SetPlayMode(kProgram);
        lists.PlayRow(row);
        ASSERT_EQ(player->state().PlayState, kPlaying) << view.labels[1].toStdString();
    }
    void RunUntil(const std::function<bool()>& done, int ms) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    QString Track(int n) const { return cue + "?" + QString::number(n); }

    PrivatePulseServer server;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    platform::MciMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    platform::RandomSource random{11};
    playlist::Playlists lists;
    std::unique_ptr<Player> player;
    std::vector<int16_t> piece;
    QString cue;
    QStringList heard;
};

// Rows 1 and 2 heard one into the other, then row 3 (the file's end) into
// row 1 again: every span starts and ends on its own frame.
TEST_F(CuePlayer, EachRowPlaysItsSpanAndTheNextJoinsWithoutAGap) {
    EXPECT_EQ(lists.list(0).cell(0, playlist::kColTitle), QString::fromUtf8("はじまり"));
    EXPECT_EQ(lists.list(0).cell(1, playlist::kColTitle), QString::fromUtf8("桜並木"));
    EXPECT_EQ(lists.list(0).cell(1, playlist::kColArtist), QString::fromUtf8("さくら合唱団"));
    EXPECT_EQ(lists.list(0).cell(1, playlist::kColAlbum), QString::fromUtf8("春の歌集"));
    EXPECT_EQ(lists.list(0).cell(1, playlist::kColTime), QStringLiteral("00:03"));

    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(PlayRow(0));
    EXPECT_EQ(player->titleSlot(), QString::fromUtf8("はじまり"));
    EXPECT_EQ(player->state().TrackLenSec, 2);
    RunUntil([&] { return heard.size() >= 4; }, 15000);
    QThread::msleep(800);  // row 1 again, for more than the half second compared
    player->StopTrack();
    const std::vector<int16_t> got = rec.Stop();
    ASSERT_EQ(heard.mid(0, 4), QStringList({Track(1), Track(2), Track(3), Track(1)}));

    // The whole file once, sample for sample, then its start again: the
    // first rows' joins and ends, and row 3's end at the file's.
    const long at = Find(got, piece, 4096, 0, 2 * kRate);
    ASSERT_GE(at, 0) << "the first row is not in the recording";
    const long origin = at - 4096;  // where the file's frame 0 is heard
    EXPECT_EQ(Differences(got, origin + 4096, piece, 4096, kFileFrames - 4096), 0);
    EXPECT_EQ(Differences(got, origin + kFileFrames, piece, 0, kRate / 2), 0) << "row 1 after row 3";
}

// Row 2 played on its own into row 3; a seek to its second 2 is heard from
// that second of the track (not of the file), and the track still ends at
// its span's end.
TEST_F(CuePlayer, ASeekStaysInsideTheSpan) {
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(PlayRow(1));
    EXPECT_EQ(player->state().TrackLenSec, 3);
    EXPECT_EQ(player->titleSlot(), QString::fromUtf8("桜並木"));
    RunUntil([&] { return !player->queuedPath().isEmpty(); }, 2000);
    ASSERT_EQ(player->queuedPath(), Track(3));
    QThread::msleep(300);
    player->SeekToPosition(2, 3);  // second 2 of 3
    RunUntil([&] { return heard.size() >= 2; }, 5000);
    int32_t sec = -1;
    decoder->getState(&sec);
    EXPECT_LE(sec, 1) << "row 3 counts from its own start";
    QThread::msleep(500);
    player->StopTrack();
    const std::vector<int16_t> got = rec.Stop();
    ASSERT_EQ(heard.mid(0, 2), QStringList({Track(2), Track(3)}));

    // Row 2 from its start; after the seek from its second 2 to its end,
    // and row 3 right after.
    const long start = Find(got, piece, kStart2 + 4096, 0, kRate);
    ASSERT_GE(start, 0) << "row 2 is not heard from its start";
    // A seek flushes the server's queue; the sink may already have played
    // the first milliseconds of what follows in place of the old sound, so
    // the seek is looked for 1024 frames on.
    const long seek = kStart2 + 2L * kRate + 1024;
    const long after = Find(got, piece, seek, start, Frames(got));
    ASSERT_GE(after, 0) << "the seek did not land on the track's second 2";
    EXPECT_EQ(Differences(got, after, piece, seek, kStart3 - seek + kRate / 4), 0);
    // What lies between (the file's second 3.5) was skipped.
    EXPECT_EQ(Find(got, piece, kStart2 + 3L * kRate / 2, 0, Frames(got)), -1) << "the seek was not heard";
}

}  // namespace
}  // namespace quorvex::testing
