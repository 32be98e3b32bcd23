// DSD (DSF, DSDIFF) and TAK files through libvbmp3's C calls: DSF and
// DSDIFF tones made by tools/dsf_tone are recognised by its first bytes, plays its tone
// as PCM at 88.2 kHz into the test ALSA device and shows its ID3v2 tag;
// damaged DSF, DSDIFF and TAK files are refused with the format error.
// (No TAK encoder exists on Linux: a real TAK file cannot be made here.)
#include <gtest/gtest.h>

#include <filesystem>

#include "alsa_test_config.h"
#include "dsf_writer.h"
#include "engine_calls.h"
#include "fixtures.h"
#include "pulse_server.h"
#include "vbmp3.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

class DsdTak : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/vbmp3_dsd_XXXXXX";
        dir_ = mkdtemp(tmpl);
        alsa_ = quorvex::testing::WriteAlsaTestConfig(dir_);
        vbmp3_init();
    }
    static void TearDownTestSuite() {
        vbmp3_close();
        vbmp3_free();
        fs::remove_all(dir_);
    }
    void SetUp() override { ResetEngine(); }
    void TearDown() override {
        vbmp3_stop();
        vbmp3_close();
    }
    static std::string P(const std::string& name) { return dir_ + "/" + name; }
    static std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

    static std::string dir_;
    static quorvex::testing::AlsaTestConfig alsa_;
};
std::string DsdTak::dir_;
quorvex::testing::AlsaTestConfig DsdTak::alsa_;

TEST_F(DsdTak, ADsfTonePlaysAt88kHzAndShowsItsTag) {
    quorvex::tools::DsfTone tone;
    tone.hz = 1000;
    tone.seconds = 2;
    tone.title = "ＤＳＤの音";
    tone.artist = "試験";
    ASSERT_TRUE(quorvex::tools::WriteDsf(P("tone.dsf"), tone));
    // Recognised by its bytes, whatever its name.
    fs::copy_file(P("tone.dsf"), P("tone.bin"));
    for (const char* name : {"tone.dsf", "tone.bin"}) {
        SCOPED_TRACE(name);
        const int32_t type = vbmp3_getFileType(P(name).c_str());
        ASSERT_GE(type, 0);
        EXPECT_TRUE(type & VBMP3_FT_CODED);
        EXPECT_TRUE(type & VBMP3_FT_TAG);
    }
    TagInfo tag{};
    MpegInfo mpeg{};
    ASSERT_EQ(vbmp3_getFileInfo(P("tone.dsf").c_str(), &tag, &mpeg), 1);
    EXPECT_EQ(Field(tag.title, sizeof tag.title).substr(0, tone.title.size()), tone.title);
    EXPECT_EQ(Field(tag.artist, sizeof tag.artist).substr(0, tone.artist.size()), tone.artist);
    EXPECT_EQ(mpeg.value[9], 88200);
    EXPECT_EQ(mpeg.value[13], 2);
    AudioFormat format{};
    ASSERT_EQ(vbmp3_getAudioFormat(P("tone.dsf").c_str(), &format), 1);
    EXPECT_STREQ(format.name, "DSD");
    EXPECT_EQ(format.sampleRate, 88200);

    InputInfo info{};
    // 24 bits decoded: the device takes 32-bit samples; their top halves.
    const std::vector<int16_t> wide = PlayFastInto(P("tone.dsf"), alsa_.fastPath, &info);
    std::vector<int16_t> got;
    for (size_t i = 1; i < wide.size(); i += 2) got.push_back(wide[i]);
    EXPECT_EQ(Field(info.title, sizeof info.title), tone.title);
    EXPECT_EQ(Field(info.artist, sizeof info.artist), tone.artist);
    EXPECT_EQ(info.sampleRate, 88200);
    EXPECT_EQ(info.totalSec, 2);
    // The whole tone (up to the last block's padding), at its pitch and a
    // level near the modulator's input: 0.5 of full scale, RMS 0.35.
    const double seconds = got.size() / 2.0 / 88200;
    EXPECT_NEAR(seconds, 2.0, 0.03);
    const size_t mid = got.size() / 4;
    EXPECT_NEAR(ZeroCrossHz(got, mid, 88200, 88200), 1000, 2);
    EXPECT_NEAR(ZeroCrossHz(got, mid + 1, 88200, 88200), 1000, 2);
    const double rms = Rms(got, mid, 88200, 0);
    EXPECT_GT(rms, 0.25 * 32768);
    EXPECT_LT(rms, 0.45 * 32768);
}

// The same kind of tone as a DSDIFF file.
TEST_F(DsdTak, ADffTonePlaysAt88kHz) {
    quorvex::tools::DsfTone tone;
    tone.hz = 2000;
    tone.seconds = 1;
    WriteAll(P("tone.dff"), quorvex::tools::MakeDff(tone));
    const int32_t type = vbmp3_getFileType(P("tone.dff").c_str());
    ASSERT_GE(type, 0);
    EXPECT_TRUE(type & VBMP3_FT_CODED);
    InputInfo info{};
    const std::vector<int16_t> wide = PlayFastInto(P("tone.dff"), alsa_.fastPath, &info);
    std::vector<int16_t> got;
    for (size_t i = 1; i < wide.size(); i += 2) got.push_back(wide[i]);
    EXPECT_EQ(info.sampleRate, 88200);
    EXPECT_EQ(info.totalSec, 1);
    EXPECT_NEAR(got.size() / 2.0 / 88200, 1.0, 0.03);
    const size_t mid = got.size() / 4;
    EXPECT_NEAR(ZeroCrossHz(got, mid, 88200 / 2, 88200), 2000, 4);
    EXPECT_GT(Rms(got, mid, 88200 / 2, 1), 0.25 * 32768);
}

// Through a private sound server (at 44.1 kHz: it resamples the 88.2 kHz
// stream), recorded from the sink's monitor: the tone, for its length.
TEST_F(DsdTak, ADsfTonePlaysThroughTheSoundServer) {
    quorvex::testing::PrivatePulseServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    server.UseInThisProcess();
    unsetenv("QUORVEX_ALSA_DEVICE");
    quorvex::tools::DsfTone tone;
    tone.hz = 440;
    tone.seconds = 1.5;
    ASSERT_TRUE(quorvex::tools::WriteDsf(P("a440.dsf"), tone));
    auto rec = server.Record();
    ASSERT_EQ(vbmp3_open(P("a440.dsf").c_str(), nullptr), 1);
    ASSERT_EQ(vbmp3_play(), 1);
    EXPECT_TRUE(WaitEnd(10));
    const std::vector<int16_t> heard = rec.Stop();
    constexpr int kRate = quorvex::testing::PrivatePulseServer::kRate;
    // The loud part: the tone's length, at its pitch.
    size_t first = 0, last = 0;
    for (size_t w = 0; (w + 1) * 441 <= heard.size() / 2; ++w)
        if (Rms(heard, w * 441, 441, 0) > 0.2 * 32768) {
            if (first == 0) first = w * 441;
            last = (w + 1) * 441;
        }
    ASSERT_GT(last, first) << "nothing heard";
    EXPECT_NEAR(double(last - first) / kRate, 1.5, 0.05);
    EXPECT_NEAR(ZeroCrossHz(heard, (first + last) / 2 - kRate / 4, kRate / 2, kRate), 440, 2);
}

TEST_F(DsdTak, DamagedDsdAndTakFilesAreRefusedWithTheFormatError) {
    quorvex::tools::DsfTone tone;
    tone.seconds = 0.5;
    const std::string dsf = quorvex::tools::MakeDsf(tone);
    std::string noChannels = dsf;
    noChannels[28 + 24] = 0;  // the fmt chunk's channel count
    std::string hugeRate = dsf;
    hugeRate.replace(28 + 28, 4, std::string("\xff\xff\xff\x7f", 4));
    std::string junk;
    uint32_t seed = 5;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        junk.push_back(static_cast<char>(seed >> 24));
    }
    const std::pair<const char*, std::string> refused[] = {
        {"head.dsf", dsf.substr(0, 40)},            // the DSD chunk and part of fmt
        {"nodata.dsf", dsf.substr(0, 28 + 52 + 12)},  // no sample at all
        {"nochannels.dsf", noChannels},
        {"hugerate.dsf", hugeRate},
        {"junk.dsf", "DSD " + junk},
        {"junk.dff", "FRM8" + std::string(8, '\0') + "DSD " + junk},
        {"junk.tak", "tBaK" + junk},
        {"short.tak", "tBaK"},
        {"zeros.tak", "tBaK" + std::string(4096, '\0')},
    };
    for (const auto& [name, data] : refused) {
        SCOPED_TRACE(name);
        WriteAll(P(name), data);
        EXPECT_LT(vbmp3_getFileType(P(name).c_str()), 0);
        EXPECT_EQ(vbmp3_open(P(name).c_str(), nullptr), 0);
        EXPECT_EQ(vbmp3_getLastErrorNo(), VBMP3_ERR_FORMAT);
    }
}

}  // namespace
