// Segments encoded on several cores and joined: the result decodes to the
// same samples as a single run, give or take the encoder's own noise, with
// no damage at the joins, and has the exact length.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "audio_check.h"
#include "encode/parallel_encode.h"

using namespace audio_check;
using namespace vbmp3::encode;

namespace {

// Tone plus noise, so that the bit reservoir is in use.
std::string Signal(int rate, int channels, int64_t frames) {
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.05);
    std::string data;
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v =
                0.4 * std::sin(2 * M_PI * (c ? 660.0 : 440.0) * static_cast<double>(i) / rate) +
                noise(rng);
            Put16(data, static_cast<uint16_t>(static_cast<int16_t>(
                            std::lround(std::fmax(-1, std::fmin(1, v)) * 32767))));
        }
    return WaveHeader(rate, channels, 16, static_cast<uint32_t>(data.size())) + data;
}

bool EncodeSingle(const std::string& src, const std::string& dst, const EncodeSettings& s) {
    WaveSource source;
    Mp3Encoder enc;
    Mp3File file;
    if (!source.Open(src) || !enc.Init(s, source.frames()) || !file.Create(dst)) return false;
    std::vector<float> pcm(4608 * static_cast<size_t>(s.channels));
    size_t n;
    while ((n = source.Read(pcm.data(), 4608)) > 0)
        if (!enc.Encode(pcm.data(), n)) return false;
    if (!enc.Finish()) return false;
    for (auto& f : enc.frames()) file.Write(f);
    return file.Commit(enc.LameTag());
}

struct Case {
    int rate, channels, kbps, segments;
    double seconds;
};

class Parallel : public ::testing::TestWithParam<Case> {};

TEST_P(Parallel, JoinedStreamMatchesASingleRun) {
    const Case k = GetParam();
    TempDir dir;
    const int64_t frames = static_cast<int64_t>(k.rate * k.seconds) + 777;
    ASSERT_TRUE(WriteFile(dir / "in.wav", Signal(k.rate, k.channels, frames)));
    EncodeSettings s;
    s.inRate = k.rate;
    s.channels = k.channels;
    s.kbps = k.kbps;
    ASSERT_TRUE(EncodeSingle(dir / "in.wav", dir / "single.mp3", s));

    Mp3File file;
    ASSERT_TRUE(file.Create(dir / "parallel.mp3"));
    std::vector<uint8_t> tag;
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    ASSERT_EQ(EncodeParallel(dir / "in.wav", s, k.segments, &file, &tag, &done, &stop),
              ParallelResult::Done);
    ASSERT_TRUE(file.Commit(tag));
    EXPECT_EQ(done.load(), frames);

    std::string bytes = ReadFile(dir / "parallel.mp3");
    FrameWalk w = WalkFrames(bytes);
    ASSERT_TRUE(w.clean);
    EXPECT_EQ(w.kbps.size(), WalkFrames(ReadFile(dir / "single.mp3")).kbps.size());
    Decoded p = Decode(dir / "parallel.mp3");
    Decoded one = Decode(dir / "single.mp3");
    ASSERT_TRUE(p.ok && one.ok);
    EXPECT_EQ(p.frames(), frames);
    EXPECT_EQ(p.headerLength, frames);
    ASSERT_EQ(p.samples.size(), one.samples.size());
    // Against the input, block by block, the joined stream is as good as a
    // single run: a damaged join would leave an error near the signal level.
    WaveSource in;
    ASSERT_TRUE(in.Open(dir / "in.wav"));
    std::vector<float> ref(static_cast<size_t>(frames * k.channels));
    ASSERT_EQ(in.Read(ref.data(), static_cast<size_t>(frames)), static_cast<size_t>(frames));
    auto worstBlock = [&](const std::vector<float>& x) {
        const size_t block = 576 * static_cast<size_t>(k.channels);
        double worst = 0;
        for (size_t b = 0; b + block <= ref.size(); b += block) {
            double e = 0;
            for (size_t i = b; i < b + block; ++i) e += (x[i] - ref[i]) * (x[i] - ref[i]);
            worst = std::max(worst, std::sqrt(e / static_cast<double>(block)));
        }
        return worst;
    };
    double single = worstBlock(one.samples), joined = worstBlock(p.samples);
    EXPECT_LT(joined, single * 1.2 + 0.002) << "a join damaged the stream";
}

INSTANTIATE_TEST_SUITE_P(Cases, Parallel,
                         ::testing::Values(Case{44100, 2, 192, 4, 40}, Case{44100, 2, 128, 8, 90},
                                           Case{48000, 1, 192, 3, 30}, Case{22050, 2, 96, 3, 60}));

TEST(ParallelStop, StoppingKeepsAJoinableStart) {
    TempDir dir;
    const int rate = 44100;
    ASSERT_TRUE(WriteFile(dir / "in.wav", Signal(rate, 2, rate * 60)));
    EncodeSettings s;
    s.inRate = rate;
    s.channels = 2;
    Mp3File file;
    ASSERT_TRUE(file.Create(dir / "out.mp3"));
    std::vector<uint8_t> tag;
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        while (done < rate * 20) std::this_thread::yield();
        stop = true;
    });
    ParallelResult r = EncodeParallel(dir / "in.wav", s, 4, &file, &tag, &done, &stop);
    stopper.join();
    ASSERT_EQ(r, ParallelResult::Done);
    ASSERT_TRUE(file.Commit(tag));
    Decoded d = Decode(dir / "out.mp3");
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.frames(), 0);
    EXPECT_LT(d.frames(), rate * 60);
    EXPECT_EQ(d.headerLength, d.frames());
    EXPECT_TRUE(WalkFrames(ReadFile(dir / "out.mp3")).clean);
}

}  // namespace
