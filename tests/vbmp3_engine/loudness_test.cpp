// The loudness analysis of libvbmp3 against ffmpeg's ebur128 filter on the
// same files, its album values, and the ReplayGain tags it leads to written
// without touching the audio.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "vbmp3.h"

namespace {

constexpr int kRate = 44100;

std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class Loudness : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvex_loudness_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // A low and a high tone, quiet for its second second (the gate's work),
    // encoded by ffmpeg with `codec`.
    std::string Music(const std::string& name, double amp, int channels, const std::string& codec) {
        const auto s = [amp](int c, long i) {
            const double t = static_cast<double>(i) / kRate;
            const double level = (t >= 1 && t < 2) ? 0.02 : amp;
            return level * (0.7 * std::sin(2 * M_PI * 220 * t + c) + 0.3 * std::sin(2 * M_PI * 3000 * t));
        };
        const std::string wav = Path(name + ".wav"), out = Path(name);
        fixtures::WriteAll(wav, fixtures::Wave(s, 5L * kRate, kRate, channels, 16));
        EXPECT_TRUE(fixtures::Run("ffmpeg -v error -y -i '" + wav + "' " + codec + " '" + out + "'"));
        return out;
    }
    // ffmpeg's integrated loudness of the inputs played one after another.
    double Reference(const std::vector<std::string>& files) {
        std::string cmd = "ffmpeg -v error -nostats";
        std::string graph;
        for (size_t i = 0; i < files.size(); ++i) {
            cmd += " -i '" + files[i] + "'";
            graph += "[" + std::to_string(i) + ":a]";
        }
        const std::string log = Path("r128.txt");
        graph += "concat=n=" + std::to_string(files.size()) +
                 ":v=0:a=1,ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=" + log;
        EXPECT_TRUE(fixtures::Run(cmd + " -filter_complex '" + graph + "' -f null -"));
        const std::string text = fixtures::ReadAll(log);
        const size_t at = text.rfind("lavfi.r128.I=");
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? 0 : std::stod(text.substr(at + 13));
    }
    static std::string Pcm(const std::string& path) {
        return Capture("ffmpeg -v error -i '" + path + "' -map 0:a -f md5 - 2>/dev/null");
    }

    std::string dir;
};

TEST_F(Loudness, TrackGainsAgreeWithFfmpegEbur128) {
    struct Case {
        const char* name;
        double amp;
        int channels;
        const char* codec;
    } cases[] = {
        {"stereo.flac", 0.5, 2, "-c:a flac"},
        {"mono.wav", 0.3, 1, "-c:a pcm_s16le"},  // one channel, measured as one
        {"quiet.mp3", 0.05, 2, "-c:a libmp3lame -b:a 192k"},
        {"hot.opus", 0.9, 2, "-c:a libopus -b:a 128k"},
    };
    for (const Case& c : cases) {
        const std::string f = Music(c.name, c.amp, c.channels, c.codec);
        const char* paths[] = {f.c_str()};
        ReplayGainInfo rg{};
        int32_t progress = -1;
        ASSERT_EQ(vbmp3_analyzeLoudness(paths, 1, 0, &rg, &progress, nullptr), 1) << c.name;
        EXPECT_EQ(progress, 1000);
        ASSERT_EQ(rg.flags, VBMP3_RG_TRACK_GAIN | VBMP3_RG_TRACK_PEAK) << c.name;
        const double reference = Reference({f});
        EXPECT_NEAR(rg.loudness / 100.0, reference, 0.1) << c.name;
        EXPECT_NEAR(rg.trackGain / 100.0, -18 - reference, 0.1) << c.name;
        // The tone's peak, a little above where the true peak lies between samples.
        EXPECT_GT(rg.trackPeak / 1e6, 0.9 * c.amp) << c.name;
        EXPECT_LT(rg.trackPeak / 1e6, 1.1 * c.amp) << c.name;
    }
}

// Album: one loudness over all the files (as ffmpeg hears them one after
// another), the highest peak, in every record; a file that does not decode
// gets nothing and the others still their values.
TEST_F(Loudness, AlbumValuesOverTheFiles) {
    const std::string a = Music("a.flac", 0.5, 2, "-c:a flac");
    const std::string b = Music("b.flac", 0.25, 2, "-c:a flac");
    const std::string broken = Path("broken.flac");
    fixtures::WriteAll(broken, "fLaC this is no stream");
    const char* paths[] = {a.c_str(), broken.c_str(), b.c_str()};
    ReplayGainInfo rg[3] = {};
    EXPECT_EQ(vbmp3_analyzeLoudness(paths, 3, 1, rg, nullptr, nullptr), 0);
    EXPECT_EQ(rg[1].flags, 0);
    const double album = -18 - Reference({a, b});
    for (int i : {0, 2}) {
        ASSERT_EQ(rg[i].flags, 0x0F) << i;
        EXPECT_NEAR(rg[i].albumGain / 100.0, album, 0.1) << i;
        EXPECT_EQ(rg[i].albumPeak, std::max(rg[0].trackPeak, rg[2].trackPeak));
    }
    EXPECT_NEAR(rg[2].trackGain / 100.0, -18 - Reference({b}), 0.1);
    EXPECT_NEAR(rg[2].trackGain - rg[0].trackGain, 602, 10);  // 0.25 against 0.5: 6 dB apart
}

TEST_F(Loudness, SilenceCancelAndBadCalls) {
    const std::string silent = Path("silent.wav");
    fixtures::WriteAll(silent, fixtures::Wave([](int, long) { return 0.0; }, kRate, kRate, 2, 16));
    const char* one[] = {silent.c_str()};
    ReplayGainInfo rg{};
    EXPECT_EQ(vbmp3_analyzeLoudness(one, 1, 1, &rg, nullptr, nullptr), 1);
    EXPECT_EQ(rg.flags, 0);  // no gain for silence

    // Cancelled from another thread while it runs.
    const std::string longer = Music("long.flac", 0.5, 2, "-c:a flac");
    std::vector<const char*> many(40, longer.c_str());
    std::vector<ReplayGainInfo> out(many.size());
    int32_t cancel = 0, progress = 0;
    std::thread stopper([&] {
        while (__atomic_load_n(&progress, __ATOMIC_RELAXED) < 10) std::this_thread::yield();
        __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    });
    EXPECT_EQ(vbmp3_analyzeLoudness(many.data(), static_cast<int32_t>(many.size()), 1, out.data(), &progress, &cancel), -1);
    stopper.join();
    EXPECT_LT(progress, 1000);

    EXPECT_EQ(vbmp3_analyzeLoudness(nullptr, 1, 0, &rg, nullptr, nullptr), 0);
    EXPECT_EQ(vbmp3_analyzeLoudness(one, 0, 0, &rg, nullptr, nullptr), 0);
    const char* none[] = {nullptr};
    EXPECT_EQ(vbmp3_analyzeLoudness(none, 1, 0, &rg, nullptr, nullptr), 0);
}

// The measured values written as tags: read back the same, the decoded
// audio unchanged, in the file's own tag kind.
TEST_F(Loudness, ScannedValuesWrittenWithoutTouchingTheAudio) {
    for (const char* name : {"w.flac", "w.mp3", "w.m4a"}) {
        const std::string codec = std::string(name).find(".flac") != std::string::npos ? "-c:a flac"
                                  : std::string(name).find(".mp3") != std::string::npos ? "-c:a libmp3lame"
                                                                                          : "-c:a aac";
        const std::string f = Music(name, 0.4, 2, codec);
        const std::string before = Pcm(f);
        ASSERT_FALSE(before.empty());
        const char* paths[] = {f.c_str()};
        ReplayGainInfo rg{};
        ASSERT_EQ(vbmp3_analyzeLoudness(paths, 1, 1, &rg, nullptr, nullptr), 1);
        ASSERT_EQ(vbmp3_setReplayGain(f.c_str(), &rg), 1) << name;
        EXPECT_EQ(Pcm(f), before) << name;
        ReplayGainInfo back{};
        ASSERT_EQ(vbmp3_getReplayGain(f.c_str(), &back), 1) << name;
        EXPECT_EQ(back.flags, 0x0F);
        EXPECT_EQ(back.trackGain, rg.trackGain);
        EXPECT_EQ(back.albumGain, rg.albumGain);
        EXPECT_EQ(back.trackPeak, rg.trackPeak);
    }
    ReplayGainInfo none{};
    EXPECT_EQ(vbmp3_setReplayGain(Path("w.flac").c_str(), &none), 0);
    EXPECT_EQ(vbmp3_getReplayGain(Path("missing.flac").c_str(), &none), 0);
    EXPECT_EQ(none.flags, 0);
}

}  // namespace
