// Gapless joins of libvbmp3 (vbmp3_queueNext) heard through a private
// PulseAudio server with a null sink, recorded from its monitor: the two
// halves of one piece, cut off a frame boundary, line up in the recording;
// the track number and position follow the listener; what the caller does
// while a file is queued wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "join_analysis.h"
#include "pulse_server.h"
#include "tests/vbmp3_engine/engine_calls.h"
#include "vbmp3.h"

namespace quorvex::testing {
namespace {

using namespace quorvex::join;

constexpr int kRate = PrivatePulseServer::kRate;
constexpr long kPiece = 6L * kRate;
constexpr long kCut = 3L * kRate + 777;  // no MP3 (1152) nor FLAC (4096) frame boundary
// The monitor of a fresh stream misses its first few hundred frames (the
// server renders the new stream in after what it already recorded): exact
// comparisons start after them.
constexpr long kSkip = 2048;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames of rec that differ from ref (aligned at `at`) over [from, from + n).
long Differences(const std::vector<int16_t>& rec, long at, const std::vector<int16_t>& ref, long from, long n) {
    long d = 0;
    for (long i = from; i < from + n; ++i)
        for (int c = 0; c < 2; ++c) {
            const long r = 2 * (at + i) + c;
            if (r < 0 || r >= static_cast<long>(rec.size()) || rec[r] != ref[2 * i + c]) {
                ++d;
                break;
            }
        }
    return d;
}

// The loud runs of one tone in a recording, in order: {hz, seconds}.
std::vector<std::pair<double, double>> ToneRuns(const std::vector<int16_t>& lr) {
    constexpr long kWin = kRate / 50;
    // Each run's windows; its pitch is their median, so that a window half
    // in silence at its start does not set it.
    std::vector<std::vector<double>> runs;
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    for (long w = 0; (w + 1) * kWin <= static_cast<long>(lr.size() / 2); ++w) {
        const bool loud = fixtures::Rms(lr, static_cast<size_t>(w * kWin), kWin, 0) > 2000;
        if (!loud) continue;
        const double hz = fixtures::ZeroCrossHz(lr, static_cast<size_t>(w * kWin), kWin, kRate);
        if (!runs.empty() && std::abs(median(runs.back()) - hz) < 0.2 * hz) runs.back().push_back(hz);
        else runs.push_back({hz});
    }
    // Windows straddling two tones make runs of one window: leave them out.
    std::vector<std::pair<double, double>> out;
    for (const auto& r : runs)
        if (r.size() > 1) out.push_back({median(r), 0.02 * static_cast<double>(r.size())});
    return out;
}

struct Sample {
    double t;
    int32_t state, sec, track;
};

class Gapless : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        unsetenv("QUORVEX_ALSA_DEVICE");
        fixtures::ResetEngine();
    }
    void TearDown() override {
        vbmp3_close();
        fixtures::ResetEngine();
    }
    std::string Path(const std::string& name) const { return server.dir() + "/" + name; }
    std::string Write(const std::string& name, const std::string& data) const {
        fixtures::WriteAll(Path(name), data);
        return Path(name);
    }
    // Plays `first`, queues `next` and follows the engine every 5 ms until
    // it ends; then the recording.
    std::vector<int16_t> PlayJoined(const std::string& first, const std::string& next, std::vector<Sample>* log,
                                    const std::function<void(double)>& during = {}) {
        auto rec = server.Record();
        InputInfo info{};
        EXPECT_EQ(vbmp3_open(first.c_str(), &info), 1) << first;
        EXPECT_EQ(vbmp3_play(), 1);
        const double t0 = Seconds();
        if (!next.empty()) {
            EXPECT_EQ(vbmp3_queueNext(next.c_str(), &info), 1) << vbmp3_getLastErrorNo();
        }
        while (Seconds() - t0 < 30) {
            Sample s{Seconds() - t0, 0, 0, 0};
            s.state = vbmp3_getState(&s.sec);
            s.track = vbmp3_getTrackNumber();
            if (log) log->push_back(s);
            if (during) during(s.t);
            if (s.state == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(vbmp3_getState(nullptr), 0) << "no end within 30 s";
        return rec.Stop();
    }

    PrivatePulseServer server;
};

enum class Format { Wave, Flac, Mp3 };

struct JoinCase {
    const char* name;
    Format format;
    long tolerance;  // samples the second half may be off
};

class GaplessFormats : public Gapless, public ::testing::WithParamInterface<JoinCase> {};

// The two halves line up at offset 0 (FLAC, WAVE: the very samples), the
// track number rises once when the second is heard, its time from 0.
TEST_P(GaplessFormats, HalvesOfOnePieceJoinAtOffsetZero) {
    const JoinCase& jc = GetParam();
    const std::vector<int16_t> piece = Piece(kPiece, kRate);
    const std::string a = Write("a.wav", PcmWave(piece, 0, kCut, kRate));
    const std::string b = Write("b.wav", PcmWave(piece, kCut, kPiece - kCut, kRate));
    std::string first = a, second = b;
    if (jc.format == Format::Flac) {
        first = Path("a.flac"), second = Path("b.flac");
        for (auto [from, to] : {std::pair{a, first}, std::pair{b, second}})
            ASSERT_TRUE(fixtures::Run("ffmpeg -loglevel error -y -i '" + from + "' -c:a flac '" + to + "'"));
    } else if (jc.format == Format::Mp3) {
        first = Path("a.mp3"), second = Path("b.mp3");
        ASSERT_TRUE(fixtures::Lame(a, first, "-b 192 --tt first"));
        ASSERT_TRUE(fixtures::Lame(b, second, "-b 192 --tt second"));
    }
    std::vector<Sample> log;
    TagInfo tagBefore{}, tagAfter{};
    bool tagged = false;
    const std::vector<int16_t> heard = PlayJoined(first, second, &log, [&](double t) {
        if (t > 1 && t < 1.1) vbmp3_getTagInfo(&tagBefore);
        if (!tagged && vbmp3_getTrackNumber() == 1) {
            vbmp3_getTagInfo(&tagAfter);
            tagged = true;
        }
    });

    // LAME's low-pass takes the top of the noise away.
    const double kMatch = jc.format == Format::Mp3 ? 0.95 : 0.999;
    const JoinMeasure m = MeasureJoin(heard, piece, kCut, 2000);
    const long start = m.start, shift = m.shift;
    // The first half in place at its end; the second where it belongs.
    EXPECT_EQ(m.firstEndShift, 0);
    EXPECT_GT(m.firstCorr, kMatch);
    EXPECT_GT(m.corr, kMatch) << "the second half not found within 2000 samples of the join";
    EXPECT_LE(std::abs(shift), jc.tolerance) << "second half off by " << shift << " samples";
    if (jc.format != Format::Mp3) {
        EXPECT_EQ(Differences(heard, start, piece, kSkip, kPiece - kSkip), 0) << "not the very samples";
    }
    // The end of the second half is heard too.
    EXPECT_GT(Correlation(heard, start + kPiece - 8192 + shift, piece, kPiece - 8192, 8192), kMatch);

    // Track number: once from 0 to 1, near when the join was heard; the
    // position restarts at 0 and runs to the second half's end.
    ASSERT_FALSE(log.empty());
    int rises = 0;
    for (size_t i = 1; i < log.size(); ++i) {
        if (log[i].track != log[i - 1].track) {
            ++rises;
            EXPECT_EQ(log[i].track, 1);
            // Heard, not written: the output's buffer (0.2 s and more)
            // would make a rise on writing come early.
            EXPECT_GE(log[i].t, static_cast<double>(kCut) / kRate - 0.02) << "rise at " << log[i].t;
            EXPECT_LE(log[i].t, static_cast<double>(kCut) / kRate + 0.1) << "rise at " << log[i].t;
            EXPECT_GE(log[i - 1].sec, 2);
            EXPECT_EQ(log[i].sec, 0);
        }
        if (log[i].track == log[i - 1].track && log[i].state == 1) {
            EXPECT_GE(log[i].sec, log[i - 1].sec);
        }
    }
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(log.back().track, 1);
    EXPECT_EQ(log.back().state, 0);
    EXPECT_EQ(log.back().sec, static_cast<int32_t>((kPiece - kCut) / kRate));
    if (jc.format == Format::Mp3) {
        EXPECT_STREQ(tagBefore.title, "first");
        EXPECT_STREQ(tagAfter.title, "second");
        MpegInfo mi{};
        EXPECT_EQ(vbmp3_getMpegInfo(&mi), 1);
        EXPECT_EQ(mi.value[13], static_cast<int32_t>((kPiece - kCut) / kRate));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GaplessFormats,
                         ::testing::Values(JoinCase{"Wave", Format::Wave, 0}, JoinCase{"Flac", Format::Flac, 0},
                                           JoinCase{"LameMp3", Format::Mp3, 2}),
                         [](const ::testing::TestParamInfo<JoinCase>& i) { return std::string(i.param.name); });

// 44.1 kHz then 48 kHz: the output reopens between them, both play whole,
// in order.
TEST_F(Gapless, RateChangePlaysBothWhollyInOrder) {
    const std::string a = Write("a.wav", PcmWave(ToneFrames(440, 1.0, 44100), 0, 44100, 44100));
    const std::string b = Write("b.wav", PcmWave(ToneFrames(1000, 1.0, 48000), 0, 48000, 48000));
    std::vector<Sample> log;
    const auto runs = ToneRuns(PlayJoined(a, b, &log));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].first, 440, 20);
    EXPECT_NEAR(runs[1].first, 1000, 40);
    EXPECT_NEAR(runs[0].second, 1.0, 0.04);
    EXPECT_NEAR(runs[1].second, 1.0, 0.04);
    EXPECT_EQ(log.back().track, 1);
    EXPECT_EQ(log.back().sec, 1);
}

// REPEAT of one track: the same path queued plays it again right after
// itself, to the sample.
TEST_F(Gapless, SamePathQueuedPlaysTwiceBackToBack) {
    const long n = 3 * kRate / 2 + 123;
    const std::vector<int16_t> piece = Piece(n, kRate);
    const std::string a = Write("a.wav", PcmWave(piece, 0, n, kRate));
    std::vector<Sample> log;
    const std::vector<int16_t> heard = PlayJoined(a, a, &log);
    const long start = FindStart(heard, piece);
    EXPECT_EQ(Differences(heard, start, piece, kSkip, n - kSkip), 0);
    EXPECT_EQ(Differences(heard, start + n, piece, 0, n), 0);
    EXPECT_EQ(log.back().track, 1);
}

// Pitch and equaliser carry on across the join: nothing falls silent there
// and the whole plays at 1.5 times the speed.
TEST_F(Gapless, PitchAndEqualiserCarryOnAcrossTheJoin) {
    const std::vector<int16_t> piece = Piece(kPiece, kRate);
    const std::string a = Write("a.wav", PcmWave(piece, 0, kCut, kRate));
    const std::string b = Write("b.wav", PcmWave(piece, kCut, kPiece - kCut, kRate));
    ASSERT_EQ(vbmp3_setPitch(150), 1);
    const int32_t bands[10] = {60, 30, 0, 0, -30, 0, 40, 0, 0, 0};
    ASSERT_EQ(vbmp3_setEqualizer(bands), 1);
    std::vector<Sample> log;
    const std::vector<int16_t> heard = PlayJoined(a, b, &log);
    long first = 0;
    while (first < static_cast<long>(heard.size() / 2) && std::abs(heard[2 * first]) < 200) ++first;
    long last = first;
    for (long i = first; i < static_cast<long>(heard.size() / 2); ++i)
        if (std::abs(heard[2 * i]) > 200 || std::abs(heard[2 * i + 1]) > 200) last = i;
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 4.0, 0.05);
    // The join is heard 2 s in: the sound runs on through it.
    long silentRun = 0, longestSilence = 0;
    for (long i = first + kRate / 5; i < first + 19 * kRate / 5; ++i) {
        const bool quiet = std::abs(heard[2 * i]) < 30 && std::abs(heard[2 * i + 1]) < 30;
        silentRun = quiet ? silentRun + 1 : 0;
        longestSilence = std::max(longestSilence, silentRun);
    }
    EXPECT_LT(longestSilence, 20) << "a gap inside the sound";
    EXPECT_EQ(log.back().track, 1);
}

// What the caller does while a file is queued. Tones: A 440 Hz (1 s),
// B 880 Hz, C 1320 Hz (0.5 s each).
class GaplessQueue : public Gapless {
  protected:
    void SetUp() override {
        Gapless::SetUp();
        a = Write("a.wav", PcmWave(ToneFrames(440, 1.0, kRate), 0, kRate, kRate));
        b = Write("b.wav", PcmWave(ToneFrames(880, 0.5, kRate), 0, kRate / 2, kRate));
        c = Write("c.wav", PcmWave(ToneFrames(1320, 0.5, kRate), 0, kRate / 2, kRate));
    }
    // The tones heard, in order, each once where it runs on.
    static std::vector<int> Tones(const std::vector<std::pair<double, double>>& runs) {
        std::vector<int> hz;
        for (const auto& r : runs) {
            const int h = static_cast<int>(std::lround(r.first / 440.0)) * 440;
            if (hz.empty() || hz.back() != h) hz.push_back(h);
        }
        return hz;
    }
    std::string a, b, c;
};

TEST_F(GaplessQueue, ErrorsAndTheQueueAFailedCallLeaves) {
    InputInfo info{};
    EXPECT_EQ(vbmp3_queueNext(b.c_str(), &info), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_OPEN);
    ASSERT_EQ(vbmp3_open(a.c_str(), &info), 1);
    EXPECT_EQ(vbmp3_queueNext(b.c_str(), &info), 0) << "opened, not playing";
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_OPEN);
    const std::string junk = Write("junk.wav", std::string(5000, 'x'));
    std::vector<Sample> log;
    const auto heard = PlayJoined(a, "", &log, [&](double t) {
        if (t > 0.1 && t < 0.2) {
            InputInfo qi{};
            ASSERT_EQ(vbmp3_queueNext(b.c_str(), &qi), 1);
            EXPECT_EQ(qi.sampleRate, kRate);
            EXPECT_STREQ(qi.title, "WAVE_FORMAT_PCM");
            EXPECT_EQ(vbmp3_queueNext(Path("missing.wav").c_str(), &qi), 0);
            EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_OPEN_FILE);
            ASSERT_EQ(vbmp3_queueNext(b.c_str(), &qi), 1);
            EXPECT_EQ(vbmp3_queueNext(junk.c_str(), &qi), 0);
            EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_FORMAT);
        }
    });
    // Each failure dropped the queue: A ends alone.
    EXPECT_EQ(Tones(ToneRuns(heard)), (std::vector<int>{440}));
    EXPECT_EQ(log.back().track, 0);
    EXPECT_EQ(log.back().sec, 1);
    // A WAVE file being written stays the one file.
    ASSERT_EQ(vbmp3_open(a.c_str(), &info), 1);
    ASSERT_EQ(vbmp3_playDecodeWave(Path("out.wav").c_str()), 1);
    EXPECT_EQ(vbmp3_getState(nullptr), 1);
    EXPECT_EQ(vbmp3_queueNext(b.c_str(), &info), 0);
    EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_NOT_OPEN);
    vbmp3_stop();
}

struct QueueCase {
    const char* name;
    double at;                   // seconds after play
    std::function<void()> act;   // with B queued at play
    std::vector<int> tones;      // heard, in order
    int32_t track;               // track number at the end
};

class GaplessQueueCases : public GaplessQueue, public ::testing::WithParamInterface<QueueCase> {};

std::string g_c;  // C's path for the table's actions

TEST_P(GaplessQueueCases, TheCallerWins) {
    const QueueCase& qc = GetParam();
    g_c = c;
    std::vector<Sample> log;
    bool done = false;
    const auto heard = PlayJoined(a, b, &log, [&](double t) {
        if (!done && t >= qc.at) {
            done = true;
            qc.act();
        }
    });
    EXPECT_EQ(Tones(ToneRuns(heard)), qc.tones);
    EXPECT_EQ(log.back().track, qc.track);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, GaplessQueueCases,
    ::testing::Values(
        QueueCase{"Kept", 0, [] {}, {440, 880}, 1},
        QueueCase{"Dropped", 0.3, [] { EXPECT_EQ(vbmp3_queueNext(nullptr, nullptr), 1); }, {440}, 0},
        QueueCase{"Replaced", 0.3, [] { EXPECT_EQ(vbmp3_queueNext(g_c.c_str(), nullptr), 1); }, {440, 1320}, 1},
        // Within the output buffer of A's end: B is being written already.
        QueueCase{"ReplacedWhileWritten", 0.93, [] { EXPECT_EQ(vbmp3_queueNext(g_c.c_str(), nullptr), 1); },
                  {440, 1320}, 1},
        QueueCase{"DroppedWhileWritten", 0.93, [] { EXPECT_EQ(vbmp3_queueNext(nullptr, nullptr), 1); }, {440}, 0},
        // Seek drops the queue; one queued after it follows.
        QueueCase{"Seek", 0.5,
                  [] {
                      EXPECT_EQ(vbmp3_seek(0), 1);
                      EXPECT_EQ(vbmp3_queueNext(g_c.c_str(), nullptr), 1);
                  },
                  {440, 1320}, 1},
        QueueCase{"SeekAlone", 0.5, [] { EXPECT_EQ(vbmp3_seek(0), 1); }, {440}, 0},
        // Stop drops it: A played again from the start ends alone.
        QueueCase{"StopAndPlay", 0.3,
                  [] {
                      EXPECT_EQ(vbmp3_stop(), 1);
                      EXPECT_EQ(vbmp3_play(), 1);
                  },
                  {440}, 0}),
    [](const ::testing::TestParamInfo<QueueCase>& i) { return std::string(i.param.name); });

// A queued file that no longer decodes at the boundary: A ends as without
// a queue, at its end.
TEST_F(GaplessQueue, QueuedFileFailingAtTheBoundaryEndsTheTrack) {
    std::vector<Sample> log;
    bool cut = false;
    const auto heard = PlayJoined(a, b, &log, [&](double) {
        if (!cut) cut = truncate(b.c_str(), 44) == 0;  // the header alone
    });
    ASSERT_TRUE(cut);
    EXPECT_EQ(Tones(ToneRuns(heard)), (std::vector<int>{440}));
    EXPECT_EQ(log.back().track, 0);
    EXPECT_EQ(log.back().sec, 1);
}

}  // namespace
}  // namespace quorvex::testing
