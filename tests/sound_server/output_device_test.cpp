// The chosen output device through both engine libraries (libvbmp3's C calls
// and libmci's commands), on a private PulseAudio server with two null
// sinks whose monitors are recorded: the chosen sink hears the track and the
// other stays silent; a sink removed while playing gives way to the default
// one while the track plays on; a missing sink falls back and is counted
// once. Also the device list and the forms of ids the libraries take.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "alsa_test_config.h"
#include "device_list.h"
#include "mci.h"
#include "output.h"
#include "pulse_server.h"
#include "tests/vbmp3_engine/engine_calls.h"
#include "vbmp3.h"

namespace quorvex::testing {
namespace {

constexpr int kRate = PrivatePulseServer::kRate;
const char* const kSecondDescription = "テスト出力 B";

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames of a recording's left channel louder than a tone's quietest bit.
long LoudFrames(const std::vector<int16_t>& lr) {
    constexpr long kWin = kRate / 100;
    long loud = 0;
    for (long w = 0; (w + 1) * kWin <= static_cast<long>(lr.size() / 2); ++w)
        if (fixtures::Rms(lr, static_cast<size_t>(w * kWin), kWin, 0) > 2000) loud += kWin;
    return loud;
}

// One engine library behind the same few calls.
struct Engine {
    const char* name;
    std::function<int(const char*)> choose;
    std::function<long()> fallbacks;
    std::function<int(const std::string&)> play;  // 1 playing, 2 the device busy, 0 failed
    std::function<int()> state;                    // 1 playing, 0 ended, -1 failed
    std::function<void()> stop;
};

Engine Vbmp3() {
    return {"vbmp3",
            [](const char* id) { return vbmp3_setOutputDevice(id); },
            [] { return static_cast<long>(vbmp3_getOutputFallbacks()); },
            [](const std::string& path) {
                InputInfo info{};
                if (vbmp3_open(path.c_str(), &info) != 1) return 0;
                if (vbmp3_play() == 1) return 1;
                return vbmp3_getLastErrorNo() == VBMP3_ERR_DEVICE_BUSY ? 2 : 0;
            },
            [] {
                if (vbmp3_getState(nullptr) == 1) return 1;
                return vbmp3_getLastErrorNo() == VBMP3_ERR_DEVICE ? -1 : 0;
            },
            [] { vbmp3_close(); }};
}

Engine Mci() {
    return {"mci",
            [](const char* id) { return mciSetOutputDevice(id) == MCI_OK ? 1 : 0; },
            [] { return static_cast<long>(mciGetOutputFallbacks()); },
            [](const std::string& path) {
                mciSendString("close MediaFile", nullptr, 0);
                if (mciOpenFile(path.c_str(), 0, "MediaFile") != MCI_OK) return 0;
                const int r = mciSendString("play MediaFile", nullptr, 0);
                return r == MCI_OK ? 1 : r == MCI_ERR_DEVICE_BUSY ? 2 : 0;
            },
            [] {
                char mode[64] = {};
                mciSendString("status MediaFile mode", mode, sizeof mode);
                const std::string m = mode;
                return m == "playing" ? 1 : m == "not ready" ? -1 : 0;
            },
            [] { mciSendString("close MediaFile", nullptr, 0); }};
}

class OutputDevice : public ::testing::TestWithParam<Engine (*)()> {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;
        server.UseInThisProcess();
        unsetenv("QUORVEX_ALSA_DEVICE");
        unsetenv("QUORVEX_OUTPUT");
        secondModule = server.AddNullSink("second", kSecondDescription, &why);
        ASSERT_GE(secondModule, 0) << why;
        fixtures::ResetEngine();
        engine = GetParam()();
    }
    void TearDown() override {
        if (engine.stop) {
            engine.stop();
            engine.choose("");
        }
        fixtures::ResetEngine();
    }
    std::string Tone(const std::string& name, double seconds) const {
        const std::string path = server.dir() + "/" + name;
        fixtures::WriteAll(path, fixtures::Wave(fixtures::Tone(440, 0.4, kRate), std::lround(seconds * kRate),
                                                kRate, 2, 16));
        return path;
    }
    // Follows the engine every 10 ms until it leaves playing (or `limit`
    // seconds); `during` runs at each step with the seconds since the start.
    int Follow(double limit, const std::function<void(double)>& during = {}) {
        const double t0 = Seconds();
        int s = 1;
        while (Seconds() - t0 < limit && (s = engine.state()) == 1) {
            if (during) during(Seconds() - t0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return s;
    }

    PrivatePulseServer server;
    int secondModule = -1;
    Engine engine;
};

TEST_P(OutputDevice, TheChosenSinkHearsTheTrackAndTheOtherStaysSilent) {
    const std::string tone = Tone("tone.wav", 1.0);
    ASSERT_EQ(engine.choose("pulse:second"), 1);
    auto first = server.Record("first.raw");
    auto second = server.Record("second.raw", "second");
    ASSERT_EQ(1, engine.play(tone));
    EXPECT_EQ(Follow(10), 0) << engine.name << ": the track did not end normally";
    const long heardFirst = LoudFrames(first.Stop()), heardSecond = LoudFrames(second.Stop());
    EXPECT_GT(heardSecond, kRate * 8 / 10) << engine.name;
    EXPECT_EQ(heardFirst, 0) << engine.name;
    EXPECT_EQ(engine.fallbacks(), 0);

    // Back to the automatic rule: the server's default sink, the first.
    ASSERT_EQ(engine.choose(""), 1);
    auto firstAgain = server.Record("first2.raw");
    auto secondAgain = server.Record("second2.raw", "second");
    ASSERT_EQ(1, engine.play(tone));
    EXPECT_EQ(Follow(10), 0);
    EXPECT_GT(LoudFrames(firstAgain.Stop()), kRate * 8 / 10) << engine.name;
    EXPECT_EQ(LoudFrames(secondAgain.Stop()), 0) << engine.name;
}

TEST_P(OutputDevice, ASinkRemovedWhilePlayingGivesWayAndTheTrackPlaysOn) {
    const std::string tone = Tone("long.wav", 3.0);
    ASSERT_EQ(engine.choose("pulse:second"), 1);
    auto first = server.Record("first.raw");
    ASSERT_EQ(1, engine.play(tone));
    bool unloaded = false;
    double unloadedAt = 0;
    const double t0 = Seconds();
    const int end = Follow(15, [&](double t) {
        if (!unloaded && t > 1.0) {
            ASSERT_TRUE(server.UnloadModule(secondModule));
            unloaded = true;
            unloadedAt = t;
        }
    });
    const double took = Seconds() - t0;
    ASSERT_TRUE(unloaded) << engine.name << ": ended before the sink went";
    EXPECT_EQ(end, 0) << engine.name << ": the loss of the sink ended the track as a failure";
    // The rest of the track (about two seconds) on the first sink, and the
    // end where the track ends, not at the loss.
    EXPECT_GT(LoudFrames(first.Stop()), kRate * 12 / 10) << engine.name;
    EXPECT_GT(took, unloadedAt + 1.2);
    EXPECT_LT(took, 8.0);
    EXPECT_EQ(engine.fallbacks(), 1);
}

TEST_P(OutputDevice, AMissingSinkFallsBackAndCountsOnceUntilChosenAgain) {
    const std::string tone = Tone("short.wav", 0.5);
    // An id no sink has, and one of no form we open (nothing of it may
    // reach a parser): both play on the automatic output.
    for (const char* id : {"pulse:nosuch", "alsa:file:/tmp/x"}) {
        SCOPED_TRACE(id);
        engine.choose(id);
        const long before = engine.fallbacks();
        for (int round = 0; round < 2; ++round) {
            auto first = server.Record("first.raw");
            ASSERT_EQ(1, engine.play(tone));
            EXPECT_EQ(Follow(10), 0);
            EXPECT_GT(LoudFrames(first.Stop()), kRate * 3 / 10) << engine.name;
        }
        EXPECT_EQ(engine.fallbacks(), before + 1) << "one count while it stays missing";
    }
    EXPECT_EQ(engine.choose("alsa:file:/tmp/x"), 0);
    EXPECT_EQ(engine.choose("pulse:second"), 1);
}

TEST_P(OutputDevice, AnAlsaChoicePlaysThroughAlsaAndABusyOneIsNotMissing) {
    // ALSA's default here is a capture in front of the paced test device;
    // only this configuration, so that the pulse plugin's hook (the server
    // runs) does not take "default" over.
    const AlsaTestConfig alsa =
        WriteAlsaTestConfig(server.dir(), "pcm.!default { type plug slave.pcm \"qtest_capture\" }\n");
    setenv("ALSA_CONFIG_PATH", alsa.confPath.c_str(), 1);
    const std::string tone = Tone("short.wav", 0.5);
    ASSERT_EQ(engine.choose("alsa:default"), 1);
    auto first = server.Record("first.raw");
    ASSERT_EQ(1, engine.play(tone));
    EXPECT_EQ(Follow(10), 0);
    engine.stop();
    EXPECT_EQ(LoudFrames(first.Stop()), 0) << engine.name << ": the sound server got it";
    EXPECT_GT(LoudFrames(fixtures::ReadRaw(alsa.capturePath)), kRate * 4 / 10) << engine.name;

    // Held by another program: busy, as ever, and not a missing device.
    const int fd = ::open(alsa.lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(engine.play(tone), 2) << engine.name;
    ::close(fd);
    EXPECT_EQ(engine.fallbacks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, OutputDevice, ::testing::Values(&Vbmp3, &Mci),
                         [](const ::testing::TestParamInfo<Engine (*)()>& info) {
                             return std::string(info.param().name);
                         });

// A file queued to follow without a gap while the choice changes starts on
// the newly chosen sink once the one playing has ended on the old.
TEST(OutputDeviceQueue, TheQueuedFileStartsOnTheNewChoice) {
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    unsetenv("QUORVEX_ALSA_DEVICE");
    ASSERT_GE(server.AddNullSink("second", kSecondDescription, &why), 0) << why;
    fixtures::ResetEngine();
    vbmp3_setOutputDevice("");
    const std::string a = server.dir() + "/a.wav", b = server.dir() + "/b.wav";
    fixtures::WriteAll(a, fixtures::Wave(fixtures::Tone(440, 0.4, kRate), kRate, kRate, 2, 16));
    fixtures::WriteAll(b, fixtures::Wave(fixtures::Tone(660, 0.4, kRate), kRate, kRate, 2, 16));
    auto first = server.Record("first.raw");
    auto second = server.Record("second.raw", "second");
    InputInfo info{};
    ASSERT_EQ(vbmp3_open(a.c_str(), &info), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    ASSERT_EQ(vbmp3_queueNext(b.c_str(), &info), 1);
    ASSERT_EQ(vbmp3_setOutputDevice("pulse:second"), 1);
    EXPECT_TRUE(fixtures::WaitEnd(10));
    EXPECT_EQ(vbmp3_getTrackNumber(), 1) << "the queued file played";
    const std::vector<int16_t> heardFirst = first.Stop(), heardSecond = second.Stop();
    // Each sink heard one second of one tone: a on the first, b on the second.
    for (const auto& [heard, hz] : {std::pair{&heardFirst, 440.0}, std::pair{&heardSecond, 660.0}}) {
        EXPECT_GT(LoudFrames(*heard), kRate * 8 / 10) << hz;
        EXPECT_LT(LoudFrames(*heard), kRate * 12 / 10) << hz;
        long at = 0;
        while (at < static_cast<long>(heard->size() / 2) &&
               fixtures::Rms(*heard, static_cast<size_t>(at), kRate / 100, 0) < 2000)
            at += kRate / 100;
        EXPECT_NEAR(fixtures::ZeroCrossHz(*heard, static_cast<size_t>(at + kRate / 10), kRate / 2, kRate), hz, 10);
    }
    vbmp3_close();
    vbmp3_setOutputDevice("");
    fixtures::ResetEngine();
}

TEST(OutputDeviceList, HoldsTheSinksByDescriptionAndTheAlsaDefault) {
    PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    ASSERT_GE(server.AddNullSink("second", kSecondDescription, &why), 0) << why;
    const auto sinks = audio::ListPulseSinks(2000);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& s : sinks) got.push_back({s.id, s.description});
    EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(std::string("pulse:second"),
                                                               std::string(kSecondDescription))),
              got.end());
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const auto& p) { return p.first == "pulse:nullsink"; }));
    const auto alsa = audio::ListAlsaDevices();
    ASSERT_FALSE(alsa.empty());
    EXPECT_EQ(alsa.front().id, "alsa:default");
    for (const auto& d : alsa) EXPECT_TRUE(audio::ParseDeviceId(d.id, nullptr, nullptr)) << d.id;

    // No server any more: an empty list, at once rather than at the limit.
    const std::string stalled = server.dir() + "/stalled";
    server.Kill();
    double t0 = Seconds();
    EXPECT_TRUE(audio::ListPulseSinks(3000).empty());
    EXPECT_LT(Seconds() - t0, 2.5);

    // A server that takes the connection and never answers: empty at the limit.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stalled.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    setenv("PULSE_SERVER", ("unix:" + stalled).c_str(), 1);
    t0 = Seconds();
    EXPECT_TRUE(audio::ListPulseSinks(400).empty());
    const double took = Seconds() - t0;
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 2.0);
    ::close(listener);
}

TEST(OutputDeviceIds, TakeOnlyTheFormsWeOpen) {
    const struct {
        const char* id;
        bool ok;
        const char* backend;
        const char* name;
    } cases[] = {
        {"pulse:alsa_output.pci-0000_00_1b.0.analog-stereo", true, "pulse", "alsa_output.pci-0000_00_1b.0.analog-stereo"},
        {"alsa:default", true, "alsa", "default"},
        {"alsa:hw:CARD=PCH,DEV=0", true, "alsa", "hw:CARD=PCH,DEV=0"},
        {"alsa:plughw:CARD=Device_1,DEV=3", true, "alsa", "plughw:CARD=Device_1,DEV=3"},
        {"alsa:hw:1,0", true, "alsa", "hw:1,0"},
        {"alsa:plughw:0,12", true, "alsa", "plughw:0,12"},
        {"", false, "", ""},
        {"pulse:", false, "", ""},
        {"pulse:a b", false, "", ""},
        {"pulse:x,y", false, "", ""},
        {"alsa:file:/home/user/.bashrc", false, "", ""},
        {"alsa:hw:CARD=PCH,DEV=0,SUBDEV=1", false, "", ""},
        {"alsa:hw:1", false, "", ""},
        {"alsa:hw:a,0", false, "", ""},
        {"alsa:plughw:CARD=P{CH},DEV=0", false, "", ""},
        {"alsa:default ", false, "", ""},
        {"jack:system", false, "", ""},
        {"default", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string backend, name;
        EXPECT_EQ(audio::ParseDeviceId(c.id, &backend, &name), c.ok) << c.id;
        if (!c.ok) continue;
        EXPECT_EQ(backend, c.backend) << c.id;
        EXPECT_EQ(name, c.name) << c.id;
    }
}

}  // namespace
}  // namespace quorvex::testing
