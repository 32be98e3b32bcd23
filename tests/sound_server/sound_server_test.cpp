// The player over the real libraries, playing through a private PulseAudio
// server with a null sink: through the native backend and through ALSA's
// pulse plugin, with the sink's monitor recorded. Track ends must be
// noticed there (the server never reports an empty queue), and what is
// heard must be the decoded audio.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <fstream>

#include "output.h"
#include "platform/mci_media_control.h"
#include "player/player.h"
#include "pulse_server.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/spine/real_media.h"
#include "tests/sound_server/tone_order.h"
#include "tests/spine/test_app.h"
#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::player;
constexpr int kRate = PrivatePulseServer::kRate;

enum class Route { Native, AlsaPlugin };

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
    return info.param == Route::Native ? "Native" : "AlsaPulsePlugin";
}

// Tone of hz for `seconds`, then `silence` seconds of silence, as a WAVE.
std::string ToneWave(double hz, double seconds, double silence = 0) {
    const long sound = std::lround(seconds * kRate);
    fixtures::Signal s = [=](int c, long i) {
        return i < sound ? 0.4 * std::sin(2 * fixtures::kPi * hz * i / kRate + c * 0.5) : 0.0;
    };
    return fixtures::Wave(s, sound + std::lround(silence * kRate), kRate, 2, 16);
}

// Loud stretches of a recording: [start, end) frames, split at gaps of at
// least 20 ms of silence.
std::vector<std::pair<long, long>> Bursts(const std::vector<int16_t>& lr) {
    constexpr long kWin = kRate / 200;  // 5 ms
    std::vector<std::pair<long, long>> out;
    long quiet = 1000;
    const long frames = static_cast<long>(lr.size() / 2);
    for (long w = 0; w + kWin <= frames; w += kWin) {
        const bool loud = fixtures::Rms(lr, static_cast<size_t>(w), kWin, 0) > 2000;
        if (loud) {
            if (quiet >= 4 || out.empty()) out.push_back({w, w + kWin});
            else out.back().second = w + kWin;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

// Pearson correlation of the left channels of a (from a0) and b (from b0).
double Correlation(const std::vector<int16_t>& a, long a0, const std::vector<int16_t>& b, long b0, long n) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    long k = 0;
    for (long i = 0; i < n; ++i) {
        const long ia = a0 + i, ib = b0 + i;
        if (ia < 0 || ib < 0 || 2 * ia >= static_cast<long>(a.size()) || 2 * ib >= static_cast<long>(b.size())) continue;
        const double x = a[2 * ia], y = b[2 * ib];
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y, ++k;
    }
    if (k < n / 2) return 0;
    const double va = saa - sa * sa / k, vb = sbb - sb * sb / k;
    return va > 0 && vb > 0 ? (sab - sa * sb / k) / std::sqrt(va * vb) : 0;
}

class SoundServer : public ::testing::TestWithParam<Route> {
  protected:
    void SetUp() override {
        TestApp();
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        if (GetParam() == Route::AlsaPlugin) {
            const std::string conf = server.dir() + "/asound.conf";
            std::ofstream(conf) << server.AlsaDefaultThroughPulse();
            setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf).c_str(), 1);
            setenv("QUORVEX_ALSA_DEVICE", "default", 1);
        } else {
            unsetenv("QUORVEX_ALSA_DEVICE");
        }
        QString reason;
        ASSERT_TRUE(decoder = InitRealDecoder(&reason)) << reason.toStdString();
        player = std::make_unique<Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
    }
    void TearDown() override {
        if (!player) return;
        player->StopTrack();
        player->mci().sendString("close MediaFile");
        decoder->close();
        decoder->free();
    }
    QString Write(const std::string& name, const std::string& data) {
        const std::string path = server.dir() + "/" + name;
        fixtures::WriteAll(path, data);
        return QString::fromStdString(path);
    }
    void Play(const QString& path, int16_t mode, int16_t fromList = 0) {
        player->state().CurrentFile = path;
        player->state().PlayMode = mode;
        player->state().TrackFromList = fromList;
        player->LoadTrack();
        player->PlayTrack();
        ASSERT_EQ(player->state().PlayState, kPlaying) << view.labels[6].toStdString();
    }
    // Runs the playback monitor every 20 ms until done() or the time is up;
    // returns the seconds it took.
    double MonitorUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QThread::msleep(20);
            player->PlaybackMonitorTick();
        }
        return t.elapsed() / 1000.0;
    }
    bool Stopped() { return player->state().PlayState == kStopped; }
    // The route in use: the server names the stream after its client.
    void ExpectRoute() {
        const std::string text = server.SinkInputs();
        EXPECT_NE(text.find(GetParam() == Route::Native ? "application.name = \"Quorvex\""
                                                         : "application.name = \"ALSA plug-in"),
                  std::string::npos)
            << text;
    }

    PrivatePulseServer server;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    platform::MciMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    std::unique_ptr<Player> player;
};

TEST_P(SoundServer, ProgramModeAdvancesThroughThreeShortTracksInOrder) {
    const double tones[] = {440, 660, 990};
    QStringList files;
    for (int i = 0; i < 3; ++i) files << Write("t" + std::to_string(i) + ".wav", ToneWave(tones[i], 0.5));
    // A list of three rows standing in for list B.
    std::vector<int> rows{0};
    player->hooks().player.ListRowCount = [](int) { return 3; };
    player->hooks().player.NextTrack = [&] {
        rows.push_back((rows.back() + 1) % 3);
        player->state().CurrentFile = files[rows.back()];
        player->LoadTrack();
        player->PlayTrack();
    };
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(Play(files[0], kProgram, 1));
    QThread::msleep(150);
    ExpectRoute();
    // After the last row the first comes again: the third track ended too.
    MonitorUntil([&] { return rows.size() >= 4; }, 8000);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 0}));
    player->StopTrack();
    const std::vector<int16_t> heard = rec.Stop();
    // Each track was heard, in order: the tone of every 50 ms stretch,
    // runs of at least 150 ms of one tone.
    const std::vector<double> order = ToneOrder(heard, kRate);
    ASSERT_GE(order.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(order[i], tones[i], 15) << i;
}

TEST_P(SoundServer, SeekToTheLastSecondEndsTheTrack) {
    const QString wav = Write("long.wav", ToneWave(500, 3.0));
    const QString mp3 = QString::fromStdString(server.dir() + "/long.mp3");
    ASSERT_TRUE(fixtures::Lame(wav.toStdString(), mp3.toStdString(), "-b 128"));
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(Play(mp3, kSingle));
        QThread::msleep(200);
        player->SeekToPosition(2, 3);  // the last second
        const double took = MonitorUntil([&] { return Stopped(); }, 5000);
        EXPECT_TRUE(Stopped()) << "round " << round;
        EXPECT_LT(took, 2.0) << "round " << round;
    }
    EXPECT_EQ(server.PlaybackStreams(), 0);  // every stream was closed
}

TEST_P(SoundServer, TracksShorterThanTheStartThresholdPlayAndEnd) {
    for (double seconds : {0.05, 0.15}) {
        const QString wav = Write("short.wav", ToneWave(1000, seconds));
        auto rec = server.Record();
        ASSERT_NO_FATAL_FAILURE(Play(wav, kSingle));
        const double took = MonitorUntil([&] { return Stopped(); }, 3000);
        EXPECT_TRUE(Stopped()) << seconds;
        EXPECT_LT(took, seconds + 1.0) << seconds;
        // It was heard, whole.
        const std::vector<int16_t> heard = rec.Stop();
        const auto bursts = Bursts(heard);
        ASSERT_EQ(bursts.size(), 1u) << seconds << " s; recorded " << heard.size() / 2 << " frames";
        EXPECT_NEAR((bursts[0].second - bursts[0].first) / double(kRate), seconds, 0.012) << seconds;
    }
}

TEST_P(SoundServer, PauseJustBeforeTheEndThenResumeEnds) {
    const QString wav = Write("pause.wav", ToneWave(700, 1.0));
    ASSERT_NO_FATAL_FAILURE(Play(wav, kSingle));
    QThread::msleep(900);
    player->TogglePause();
    EXPECT_EQ(player->state().PlayState, kPaused);
    QThread::msleep(300);
    player->TogglePause();
    MonitorUntil([&] { return Stopped(); }, 3000);
    EXPECT_TRUE(Stopped());
}

TEST_P(SoundServer, RepeatPlaysTheTrackAgain) {
    // A tone with a silent tail, so that every pass is its own burst.
    const QString wav = Write("again.wav", ToneWave(600, 0.3, 0.15));
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(Play(wav, kRepeat, 1));
    MonitorUntil([] { return false; }, 2000);
    EXPECT_EQ(player->state().PlayState, kPlaying);
    player->StopTrack();
    const auto bursts = Bursts(rec.Stop());
    EXPECT_GE(bursts.size(), 3u);
    for (size_t i = 0; i + 1 < bursts.size(); ++i) {  // the last one was cut by the stop
        EXPECT_NEAR((bursts[i].second - bursts[i].first) / double(kRate), 0.3, 0.012) << i;
    }
}

TEST_P(SoundServer, WhatIsHeardIsTheDecodedAudio) {
    // Noise and tones through MP3: heard, start to end, as mpg123 decodes it.
    uint32_t seed = 7;
    fixtures::Signal mix = [seed](int c, long i) mutable {
        seed = seed * 1664525u + 1013904223u;
        return 0.25 * std::sin(2 * fixtures::kPi * 330 * i / kRate + c) + ((seed >> 8) / double(1 << 24) - 0.5) * 0.3;
    };
    const std::string wav = server.dir() + "/mix.wav", mp3 = server.dir() + "/mix.mp3";
    fixtures::WriteAll(wav, fixtures::Wave(mix, kRate * 3 / 2, kRate, 2, 16));
    ASSERT_TRUE(fixtures::Lame(wav, mp3, "-b 192"));
    const std::vector<int16_t> ref = fixtures::Mpg123Reference(mp3, server.dir() + "/ref.wav");
    ASSERT_FALSE(ref.empty());
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(Play(QString::fromStdString(mp3), kSingle));
    MonitorUntil([&] { return Stopped(); }, 5000);
    EXPECT_TRUE(Stopped());
    const std::vector<int16_t> heard = rec.Stop();
    const auto bursts = Bursts(heard);
    ASSERT_FALSE(bursts.empty());
    // Align on the onset, then on the best correlation nearby.
    auto onset = [](const std::vector<int16_t>& v) {
        for (size_t i = 0; i < v.size() / 2; ++i)
            if (std::abs(v[2 * i]) > 3000) return static_cast<long>(i);
        return -1L;
    };
    const long r0 = onset(ref), h0 = onset(heard);
    ASSERT_GE(r0, 0);
    ASSERT_GE(h0, 0);
    long best = 0;
    double bestC = -1;
    for (long d = -400; d <= 400; ++d) {
        const double c = Correlation(ref, 0, heard, h0 - r0 + d, 4096);
        if (c > bestC) bestC = c, best = h0 - r0 + d;
    }
    const long n = static_cast<long>(ref.size() / 2);
    EXPECT_GT(Correlation(ref, 0, heard, best, n), 0.98);
    // The last 100 ms were heard too: nothing was cut at the end.
    EXPECT_GT(Correlation(ref, n - kRate / 10, heard, best + n - kRate / 10, kRate / 10), 0.98);
}

TEST_P(SoundServer, MediaControlTracksEndThroughTheSameOutput) {
    const QString wma = QString::fromStdString(server.dir() + "/tone.wma");
    ASSERT_TRUE(MakeWma(wma, 1));
    auto rec = server.Record();
    ASSERT_NO_FATAL_FAILURE(Play(wma, kSingle));
    QThread::msleep(150);
    ExpectRoute();
    const double took = MonitorUntil([&] { return Stopped(); }, 5000);
    EXPECT_TRUE(Stopped());
    EXPECT_LT(took, 2.5);
    const auto bursts = Bursts(rec.Stop());
    ASSERT_FALSE(bursts.empty());
    EXPECT_NEAR((bursts.back().second - bursts.front().first) / double(kRate), 1.0, 0.1);
}

// The server goes away while a track plays, or while its end plays out:
// each engine reports a failed device (the decoder's error number, the
// media control's "not ready"), never an end as if the track had finished.
TEST_P(SoundServer, ServerGoneWhilePlayingIsADeviceFailureNotAnEnd) {
    const QString wma = QString::fromStdString(server.dir() + "/long.wma");
    ASSERT_TRUE(MakeWma(wma, 5));
    const struct {
        const char* name;
        QString file;
        int killAfterMs;
    } cases[] = {
        {"decoder, mid-track", Write("long.wav", ToneWave(440, 5.0)), 300},
        {"decoder, its end playing out", Write("short.wav", ToneWave(440, 0.3)), 120},
        {"media control, mid-track", wma, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        if (!server.running()) {
            ASSERT_TRUE(server.Start(&why)) << why;
        }
        const bool mci = c.file.endsWith(".wma");
        if (mci) {
            ASSERT_EQ(player->mci().openFile(c.file, false), 0);
            ASSERT_EQ(player->mci().sendString("play MediaFile"), 0);
        } else {
            InputInfo info{};
            ASSERT_EQ(decoder->open(c.file, &info), 1);
            ASSERT_EQ(decoder->play(), 1);
        }
        QThread::msleep(c.killAfterMs);
        server.Kill();
        QDeadlineTimer deadline(8000);
        QString mode;
        while (!deadline.hasExpired()) {
            if (mci) {
                player->mci().sendString("status MediaFile mode", &mode, 64);
                if (mode != "playing") break;
            } else if (decoder->getState(nullptr) == 0) {
                break;
            }
            QThread::msleep(20);
        }
        if (mci) {
            EXPECT_EQ(mode, "not ready");
            player->mci().sendString("close MediaFile");
        } else {
            EXPECT_EQ(decoder->getState(nullptr), 0);
            EXPECT_EQ(decoder->getLastErrorNo(), VBMP3_ERR_DEVICE);
            decoder->close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SoundServer, ::testing::Values(Route::Native, Route::AlsaPlugin), RouteName);

// Which backend the output takes.
TEST(OutputChoice, ServerWhenOneAnswersElseAlsaUnlessForced) {
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    const std::string conf = server.dir() + "/asound.conf";
    std::ofstream(conf) << "pcm.!default { type null }\npcm.mynull { type null }\n";
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf).c_str(), 1);
    struct Case {
        const char* server;  // PULSE_SERVER, nullptr: the private server
        const char* forced;  // QUORVEX_ALSA_DEVICE
        const char* output;  // QUORVEX_OUTPUT
        const char* backend;
    };
    const std::string dead = "unix:" + server.dir() + "/nobody/native";
    // No server first: ALSA reads its configuration (and whether to route
    // "default" to a running server) once.
    const Case cases[] = {
        {dead.c_str(), nullptr, nullptr, "alsa"},  // no server: ALSA "default"
        {nullptr, nullptr, nullptr, "pulse"},
        {nullptr, "mynull", nullptr, "alsa"},
        {nullptr, nullptr, "null", "null"},
    };
    for (const Case& c : cases) {
        setenv("PULSE_SERVER", c.server ? c.server : server.serverAddress().c_str(), 1);
        c.forced ? setenv("QUORVEX_ALSA_DEVICE", c.forced, 1) : unsetenv("QUORVEX_ALSA_DEVICE");
        c.output ? setenv("QUORVEX_OUTPUT", c.output, 1) : unsetenv("QUORVEX_OUTPUT");
        audio::OpenResult r = audio::OpenResult::Failed;
        std::string error;
        auto out = audio::OpenOutput(44100, 2, 200, &r, &error);
        ASSERT_TRUE(out) << c.backend << ": " << error;
        EXPECT_EQ(r, audio::OpenResult::Ok);
        EXPECT_STREQ(out->backend(), c.backend);
    }
    unsetenv("QUORVEX_OUTPUT");
    // A forced device that does not exist fails; nothing else is tried.
    setenv("QUORVEX_ALSA_DEVICE", "no_such_device", 1);
    audio::OpenResult r = audio::OpenResult::Ok;
    EXPECT_FALSE(audio::OpenOutput(44100, 2, 200, &r));
    EXPECT_EQ(r, audio::OpenResult::Failed);
}

// Frames taken back from the server's queue are written again at once, not
// after the server's next request (by then they would have played), and are
// heard in their place: the first signal up to the frame taken back to, the
// second from there to its end, nothing lost or doubled.
TEST(PulseTakeBack, FramesTakenBackAreWrittenAgainAtOnceAndHeardInTheirPlace) {
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    unsetenv("QUORVEX_ALSA_DEVICE");
    unsetenv("QUORVEX_OUTPUT");
    auto rec = server.Record();
    audio::OpenResult r = audio::OpenResult::Failed;
    std::string error;
    auto out = audio::OpenOutput(kRate, 2, 200, &r, &error);
    ASSERT_TRUE(out) << error;
    ASSERT_STREQ(out->backend(), "pulse");

    // A 500 Hz cosine counted from the stream's first frame: it starts at a
    // peak, and a louder one goes on in the same phase.
    std::vector<int16_t> buf;
    long written = 0;
    auto write = [&](double amp, long frames, int timeoutMs) {
        buf.resize(static_cast<size_t>(2 * frames));
        for (long i = 0; i < frames; ++i)
            buf[2 * i] = buf[2 * i + 1] = static_cast<int16_t>(
                std::lrint(amp * 32767 * std::cos(2 * fixtures::kPi * 500 * (written + i) / kRate)));
        const long n = out->writeSome(buf.data(), frames, timeoutMs);
        if (n > 0) written += n;
        return n;
    };
    while (written < kRate) ASSERT_GE(write(0.25, 1024, 50), 0);
    while (write(0.25, 1024, 0) > 0) {
    }
    // The queue is full and no request of the server is outstanding.
    const long back = out->rewind(out->delayFrames() - kRate / 25);
    ASSERT_GT(back, kRate / 10);
    written -= back;
    const long keepEnd = written;
    EXPECT_EQ(write(0.5, back, 0), back);
    while (written < keepEnd + kRate / 2) ASSERT_GE(write(0.5, 1024, 50), 0);
    QDeadlineTimer limit(3000);
    while (!out->drain(50) && !limit.hasExpired()) {
    }
    out->close();
    const std::vector<int16_t> heard = rec.Stop();

    const long frames = static_cast<long>(heard.size() / 2);
    auto firstAbove = [&](long from, double amp) {
        for (long f = from; f < frames; ++f)
            if (std::abs(heard[2 * f]) > amp * 32767) return f;
        return -1L;
    };
    const long start = firstAbove(0, 0.125);
    ASSERT_GE(start, 0) << "nothing heard";
    const long louder = firstAbove(start, 0.375);
    ASSERT_GE(louder, 0) << "the second signal was not heard";
    long last = frames - 1;
    while (last > louder && std::abs(heard[2 * last]) <= 0.125 * 32767) --last;
    // Within the cosine's half period (44 frames): all that was written again
    // is heard, and nothing of the first signal beyond the frame taken back
    // to (the server may drop a few ms of a stream's very start, as its sink
    // was already ahead when the first frames came).
    EXPECT_NEAR(static_cast<double>(last - louder), static_cast<double>(written - keepEnd), 44);
    EXPECT_LE(last - start, written + 44);
    EXPECT_GE(last - start, written - kRate / 25);
}

}  // namespace
}  // namespace quorvex::testing
