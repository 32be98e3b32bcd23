// The qtest ALSA plugin: exclusive open, real-time pacing, honest delay,
// capture through a file PCM in front of it.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "alsa_test_config.h"

namespace {

using Clock = std::chrono::steady_clock;

class AlsaTestPcm : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qtest_pcm_XXXXXX";
        dir_ = mkdtemp(tmpl);
        cfg_ = quorvex::testing::WriteAlsaTestConfig(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static snd_pcm_t* Open(const char* name, int* err, int rate = 44100) {
        snd_pcm_t* pcm = nullptr;
        *err = snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (*err < 0) return nullptr;
        snd_pcm_nonblock(pcm, 0);
        *err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, rate, 1,
                                  200000);
        if (*err < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return pcm;
    }

    std::string dir_;
    quorvex::testing::AlsaTestConfig cfg_;
};

TEST_F(AlsaTestPcm, SecondOpenIsBusyUntilTheFirstCloses) {
    int err = 0;
    snd_pcm_t* a = Open("qtest_paced", &err);
    ASSERT_NE(a, nullptr) << snd_strerror(err);
    snd_pcm_t* b = Open("qtest_paced", &err);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(err, -EBUSY);
    // Another device on the same lock file is busy too.
    EXPECT_EQ(Open("qtest_latency", &err), nullptr);
    EXPECT_EQ(err, -EBUSY);
    snd_pcm_close(a);
    b = Open("qtest_paced", &err);
    ASSERT_NE(b, nullptr) << snd_strerror(err);
    snd_pcm_close(b);

    // A lock held by anyone else (as another program would) makes it busy.
    int fd = open(cfg_.lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(Open("qtest_capture", &err), nullptr);
    EXPECT_EQ(err, -EBUSY);
    close(fd);
    b = Open("qtest_capture", &err);
    ASSERT_NE(b, nullptr);
    snd_pcm_close(b);
}

TEST_F(AlsaTestPcm, WritesArePacedAndCaptured) {
    int err = 0;
    snd_pcm_t* pcm = Open("qtest_capture", &err);
    ASSERT_NE(pcm, nullptr) << snd_strerror(err);
    const int rate = 44100;
    std::vector<int16_t> buf(2 * 4410);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<int16_t>(i * 7);
    auto t0 = Clock::now();
    for (int k = 0; k < 10; ++k) {  // one second of audio
        ASSERT_EQ(snd_pcm_writei(pcm, buf.data(), 4410), 4410);
    }
    auto wrote = std::chrono::duration<double>(Clock::now() - t0).count();
    snd_pcm_sframes_t delay = 0;
    ASSERT_EQ(snd_pcm_delay(pcm, &delay), 0);
    // The last write returned once the 200 ms buffer had room: about 0.8 s in.
    EXPECT_GT(wrote, 0.7);
    EXPECT_LT(wrote, 0.95);
    EXPECT_GT(delay, rate * 0.1);
    EXPECT_LE(delay, rate * 0.21);
    ASSERT_EQ(snd_pcm_drain(pcm), 0);
    auto total = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GT(total, 0.97);
    EXPECT_LT(total, 1.2);
    snd_pcm_close(pcm);

    std::ifstream f(cfg_.capturePath, std::ios::binary);
    std::vector<char> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(got.size(), 10 * buf.size() * 2);
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(memcmp(got.data() + k * buf.size() * 2, buf.data(), buf.size() * 2), 0) << k;
}

TEST_F(AlsaTestPcm, LatencyDeviceCountsItInDelayAndPauseStopsTime) {
    int err = 0;
    snd_pcm_t* pcm = Open("qtest_latency", &err);
    ASSERT_NE(pcm, nullptr) << snd_strerror(err);
    std::vector<int16_t> buf(2 * 2205, 0);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(snd_pcm_writei(pcm, buf.data(), 2205), 2205);
    snd_pcm_sframes_t d1 = 0;
    snd_pcm_delay(pcm, &d1);
    // ~1 s written, ~0.8 s consumed, nothing heard yet.
    EXPECT_GT(d1, 44100 * 0.9);
    ASSERT_EQ(snd_pcm_pause(pcm, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    snd_pcm_sframes_t d2 = 0;
    snd_pcm_delay(pcm, &d2);
    EXPECT_NEAR(d2, d1, 44100 * 0.03);
    ASSERT_EQ(snd_pcm_pause(pcm, 0), 0);
    snd_pcm_close(pcm);
}

TEST_F(AlsaTestPcm, PauseCanBeSwitchedOff) {
    for (const char* name : {"qtest_quick", "qtest_nopause"}) {
        int err = 0;
        snd_pcm_t* pcm = Open(name, &err);
        ASSERT_NE(pcm, nullptr) << snd_strerror(err);
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        ASSERT_EQ(snd_pcm_hw_params_current(pcm, hw), 0);
        EXPECT_EQ(snd_pcm_hw_params_can_pause(hw), std::string(name) == "qtest_quick" ? 1 : 0) << name;
        snd_pcm_close(pcm);
    }
}

TEST_F(AlsaTestPcm, FastDeviceSwallowsAtOnceAndCaptures) {
    int err = 0;
    snd_pcm_t* pcm = Open("qtest_fast", &err);
    ASSERT_NE(pcm, nullptr) << snd_strerror(err);
    std::vector<int16_t> buf(2 * 44100, 1);
    auto t0 = Clock::now();
    for (int k = 0; k < 5; ++k) ASSERT_EQ(snd_pcm_writei(pcm, buf.data(), 44100), 44100);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 0.5);
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    EXPECT_EQ(std::filesystem::file_size(cfg_.fastPath), 5u * 44100 * 4);
}

}  // namespace
