// The engine's decoded sources on their own: MPEG at full, half and quarter
// rate, also on streams that change their parameters.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "source.h"

namespace {

namespace fs = std::filesystem;
using namespace fixtures;
using vbmp3::engine::Container;
using vbmp3::engine::OpenSource;

struct TempDir {
    std::string path = [] {
        char tmpl[] = "/tmp/source_test_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const std::string& n) const { return path + "/" + n; }
};

// One frame of silence: the header and zeros (no bits allocated, no side
// information). version 1, 2 or 25 (2.5); indexes as in the header.
std::string SilentFrame(int version, int layer, int bitrateIndex, int rateIndex, int mode) {
    static const int kV1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int kV2[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                   {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int v = version == 1 ? 0 : version == 2 ? 1 : 2;
    const int rate = kRates[v][rateIndex];
    const int kbps = version == 1 ? kV1[layer - 1][bitrateIndex] : kV2[layer == 1 ? 0 : 1][bitrateIndex];
    const int bytes = layer == 1                       ? 12 * kbps * 1000 / rate * 4
                      : layer == 3 && version != 1 ? 72 * kbps * 1000 / rate
                                                   : 144 * kbps * 1000 / rate;
    std::string f(static_cast<size_t>(bytes), '\0');
    f[0] = '\xFF';
    f[1] = static_cast<char>(0xE1 | (version == 1 ? 3 : version == 2 ? 2 : 0) << 3 | (4 - layer) << 1);
    f[2] = static_cast<char>(bitrateIndex << 4 | rateIndex << 2);
    f[3] = static_cast<char>(mode << 6);
    return f;
}

// Amplitude of one frequency in channel 0 over [from, from + n) (Goertzel).
double Amplitude(const std::vector<int16_t>& lr, size_t from, size_t n, double hz, int rate) {
    const double w = 2 * kPi * hz / rate;
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + n; ++i) {
        const double s0 = lr[2 * i] / 32768.0 + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / n;
}
double Db(double x) { return 20 * std::log10(x); }

std::string Times(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Streams that change version, layer or rate inside. The first wrote past a
// buffer of libmpg123's half/quarter-rate synthesis on a seek and read
// (glibc: "corrupted size vs. prev_size"; valgrind: invalid write of size 2
// after a 783-byte block).
TEST(MpegSource, StreamsChangingTheirParametersDecodeAtEveryQuality) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"MPEG-1 layer I 32 kHz, MPEG-2.5 layer III 8 kHz",
         Times(SilentFrame(1, 1, 1, 2, 2), 3) + Times(SilentFrame(25, 3, 2, 2, 3), 4)},
        {"MPEG-1 layer III 44.1 kHz, MPEG-2 layer III 22.05 kHz",
         Times(SilentFrame(1, 3, 9, 0, 0), 3) + Times(SilentFrame(2, 3, 2, 0, 0), 3)},
        {"MPEG-1 layer III 32 kHz, MPEG-2.5 layer III 8 kHz, back",
         Times(SilentFrame(1, 3, 1, 2, 1), 4) + Times(SilentFrame(25, 3, 1, 2, 3), 6) +
             Times(SilentFrame(1, 3, 1, 2, 1), 4)},
        {"MPEG-2 layer II 24 kHz, MPEG-1 layer I 48 kHz",
         Times(SilentFrame(2, 2, 4, 1, 0), 4) + Times(SilentFrame(1, 1, 3, 1, 3), 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "splice.mp3";
        WriteAll(path, c.data);
        int fullRate = 0;
        for (int quality = 0; quality < 3; ++quality) {
            SCOPED_TRACE(quality);
            Container kind;
            auto s = OpenSource(path, quality, &kind, true);
            ASSERT_TRUE(s);  // three frames of one stream open it
            const auto& info = s->info();
            if (quality == 0) fullRate = info.rate;
            int shift = quality;
            while (shift > 0 && (fullRate >> shift) < 8000) --shift;
            EXPECT_EQ(info.rate, fullRate >> shift);
            std::vector<int16_t> buf(2 * 1000);
            for (int64_t at = 0; at <= info.frames; at += 97) {
                ASSERT_TRUE(s->seek(at));
                int64_t total = 0;
                for (long n; (n = s->read(buf.data(), 1000)) > 0;) total += n;
                // Ends, and at reduced rates exactly at the stated length
                // (libmpg123 places a full-rate seek across a change only
                // roughly).
                if (quality > 0) {
                    EXPECT_EQ(total, info.frames - at);
                } else {
                    EXPECT_LE(total, info.frames);
                }
            }
        }
    }
}

// A header stating far more frames than the file holds: every quality ends
// near what the frames decode to (the reduced rates padded silence up to
// the stated length: a 2.7 KB file gave a 2.8 GB WAVE).
TEST(MpegSource, StatedLengthBeyondTheFramesEndsWithTheFrames) {
    TempDir dir;
    std::string first = SilentFrame(1, 3, 9, 0, 0);  // 417 bytes, stereo: side info 32 bytes
    const uint32_t stated = 10000000;
    const char xing[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1};  // flags: frame count
    first.replace(36, 8, xing, 8);
    for (int k = 0; k < 4; ++k) first[44 + k] = static_cast<char>(stated >> (24 - 8 * k));
    // A LAME tag after it: its length is trusted (no scan of the frames).
    first.replace(48, 9, "LAME3.100");
    first[48 + 21] = 0x24;  // encoder delay 576, padding 0
    const int real = 40;
    WriteAll(dir / "lying.mp3", first + Times(SilentFrame(1, 3, 9, 0, 0), real));
    for (int quality = 0; quality < 3; ++quality) {
        SCOPED_TRACE(quality);
        Container kind;
        auto s = OpenSource(dir / "lying.mp3", quality, &kind, true);
        ASSERT_TRUE(s);
        const int64_t decoded = int64_t{real} * 1152 >> quality;
        const int64_t bound = decoded + s->info().rate;  // a second of filter tail at most
        std::vector<int16_t> buf(2 * 4096);
        int64_t total = 0;
        for (long n; total <= 4 * bound && (n = s->read(buf.data(), 4096)) > 0;) total += n;
        EXPECT_GE(total, decoded / 2);
        EXPECT_LE(total, bound);
    }
}

// Half and quarter rate keep their meaning: the rate and the length divided,
// the tone and its level kept, what lies above the new band limit removed,
// and a seek landing on the sample a read from the start would give there.
TEST(MpegSource, HalfAndQuarterRate) {
    TempDir dir;
    const int rate = 44100;
    const long frames = rate * 3;
    Signal mix = [](int c, long i) {
        return 0.4 * std::sin(2 * kPi * 440 * i / 44100.0 + c) + 0.2 * std::sin(2 * kPi * 9000 * i / 44100.0);
    };
    WriteAll(dir / "mix.wav", Wave(mix, frames, rate, 2, 16));
    ASSERT_TRUE(Lame(dir / "mix.wav", dir / "mix.mp3", "-b 192"));
    Container kind;
    auto full = OpenSource(dir / "mix.mp3", 0, &kind, true);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->info().rate, rate);
    ASSERT_EQ(full->info().frames, frames);
    auto readAll = [](vbmp3::engine::Source& s) {
        std::vector<int16_t> v(2 * static_cast<size_t>(s.info().frames) + 2 * 4096);
        int64_t got = 0;
        for (long n; (n = s.read(v.data() + 2 * got, 4096)) > 0;) got += n;
        v.resize(2 * static_cast<size_t>(got));
        return v;
    };
    const std::vector<int16_t> ref = readAll(*full);
    for (int quality : {1, 2}) {
        SCOPED_TRACE(quality);
        auto s = OpenSource(dir / "mix.mp3", quality, &kind, true);
        ASSERT_TRUE(s);
        const int r = rate >> quality;
        EXPECT_EQ(s->info().rate, r);
        EXPECT_EQ(s->info().frames, frames >> quality);
        EXPECT_EQ(s->info().bitRateKbps, 192);
        const std::vector<int16_t> got = readAll(*s);
        ASSERT_EQ(static_cast<int64_t>(got.size() / 2), s->info().frames);
        // 440 Hz kept at its level; at half rate 9 kHz too; at quarter rate
        // (band limit 5.5 kHz) it is gone, not folded to 2025 Hz.
        const size_t from = static_cast<size_t>(r / 2), span = static_cast<size_t>(r);
        const double a440 = Amplitude(ref, rate / 2, rate, 440, rate);
        EXPECT_NEAR(Db(Amplitude(got, from, span, 440, r) / a440), 0.0, 0.5);
        if (quality == 1) {
            EXPECT_NEAR(Db(Amplitude(got, from, span, 9000, r) / Amplitude(ref, rate / 2, rate, 9000, rate)), 0.0, 1.0);
        } else {
            EXPECT_LT(Db(Amplitude(got, from, span, 2025, r) / a440), -50.0);
        }
        // A seek lands where a read from the start is at that frame.
        const int64_t at = s->info().frames / 2 + 123;
        ASSERT_TRUE(s->seek(at));
        std::vector<int16_t> after(2 * 2000);
        ASSERT_EQ(s->read(after.data(), 2000), 2000);
        double err = 0, sig = 0;
        for (size_t i = 2 * 200; i < after.size(); ++i) {  // past the filter's start
            const double d = after[i] - got[2 * static_cast<size_t>(at) + i];
            err += d * d;
            sig += double(after[i]) * after[i];
        }
        EXPECT_LT(10 * std::log10(err / sig), -30.0);
    }
}

}  // namespace
