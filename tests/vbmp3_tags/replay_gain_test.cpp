// ReplayGain values: the texts of the wild, every tag kind read from files
// that other tools tagged (metaflac, ffmpeg, mutagen), the writes read back
// by mutagen with the audio left as it was, and the gain playback takes.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>

#include "tag_fixtures.h"
#include "tags/replay_gain.h"

namespace {

using vbmp3::tags::ParseGainDb;
using vbmp3::tags::ParsePeak;
using vbmp3::tags::ParseR128Gain;
using vbmp3::tags::ReplayGain;

bool Shell(const std::string& cmd) {
    int status = 0;
    RunCommand(cmd + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string Tool() { return "/usr/bin/python3 '" VBMP3_TAGS_TEST_DIR "/replay_gain_tool.py'"; }

QJsonObject MutagenGains(const std::string& path) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(RunCommand(Tool() + " read '" + path + "'"))).object();
}

// The decoded samples as ffmpeg sees them (its MD5 of the PCM).
std::string PcmDigest(const std::string& path) {
    return RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a -f md5 - 2>/dev/null");
}

TEST(ReplayGainText, FormsSeenInTheWild) {
    struct Case {
        const char* text;
        std::optional<double> db;
    } cases[] = {
        {"-6.50 dB", -6.5}, {"+3.2 dB", 3.2},  {"-6.5", -6.5},     {"-6.50dB", -6.5},  {" 1.00 DB ", 1.0},
        {"0", 0.0},         {".5 dB", 0.5},    {"-0.00 dB", 0.0},  {"-6,50 dB", {}},   {"6,5", {}},
        {"", {}},           {"dB", {}},        {"junk", {}},       {"-6.50 dB x", {}}, {"--6", {}},
        {"+-6", {}},        {"nan", {}},       {"inf dB", {}},     {"1e3", {}},        {"99 dB", {}},
        {"-64 dB", -64.0},  {"0x10", {}},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ParseGainDb(c.text);
        ASSERT_EQ(got.has_value(), c.db.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_NEAR(*got, *c.db, 1e-9) << '"' << c.text << '"';
        }
    }
    EXPECT_NEAR(*ParsePeak("0.988553"), 0.988553, 1e-12);
    EXPECT_NEAR(*ParsePeak("1.2"), 1.2, 1e-12);
    for (const char* bad : {"-0.5", "0,98", "peak", "", "1000"}) EXPECT_FALSE(ParsePeak(bad)) << bad;
    // Opus: 1/256 dB against -23 LUFS, read against -18 LUFS.
    EXPECT_NEAR(*ParseR128Gain("-1280"), 0.0, 1e-9);
    EXPECT_NEAR(*ParseR128Gain("256"), 6.0, 1e-9);
    for (const char* bad : {"-5.0", "40000", "x", ""}) EXPECT_FALSE(ParseR128Gain(bad)) << bad;
    EXPECT_EQ(vbmp3::tags::GainText(-6.5), "-6.50 dB");
    EXPECT_EQ(vbmp3::tags::GainText(3.456), "3.46 dB");
    EXPECT_EQ(vbmp3::tags::GainText(-0.001), "0.00 dB");
    EXPECT_EQ(vbmp3::tags::PeakText(0.988553), "0.988553");
}

TEST(ReplayGainScale, ModesPreampsAndPeaks) {
    ReplayGain rg;
    rg.trackGain = -6.0;
    rg.trackPeak = 0.5;
    rg.albumGain = 8.0;  // +8 dB would take a peak of 0.8 past full scale
    rg.albumPeak = 0.8;
    const auto db = [](double s) { return 20 * std::log10(s); };
    using vbmp3::tags::PlaybackScale;
    EXPECT_DOUBLE_EQ(PlaybackScale(rg, 0, 6, 6), 1.0);
    EXPECT_NEAR(db(PlaybackScale(rg, 1, 0, 0)), -6.0, 1e-9);
    EXPECT_NEAR(db(PlaybackScale(rg, 1, 3, -9)), -3.0, 1e-9);
    EXPECT_NEAR(PlaybackScale(rg, 2, 0, 0), 1 / 0.8, 1e-9);   // held at the album peak
    EXPECT_NEAR(db(PlaybackScale(rg, 1, 12, 0)), 6.0, 1e-9);  // x1.995 under the peak's x2
    rg.trackPeak = 0.6;
    EXPECT_NEAR(PlaybackScale(rg, 1, 12, 0), 1 / 0.6, 1e-9);  // held at the track peak
    ReplayGain trackOnly;
    trackOnly.trackGain = -2.0;
    EXPECT_NEAR(db(PlaybackScale(trackOnly, 2, 0, 0)), -2.0, 1e-9);  // album falls back to track
    EXPECT_NEAR(db(PlaybackScale(trackOnly, 1, 12, 0)), 10.0, 1e-9);  // no peak: the limiter's work
    EXPECT_NEAR(db(PlaybackScale(ReplayGain{}, 1, 6, -4.5)), -4.5, 1e-9);
}

class ReplayGainFiles : public ::testing::Test {
  protected:
    void SetUp() override { WriteBytes(dir.Path("tone.wav"), PcmWave(1.0, 44100, 2)); }
    // The tone encoded by ffmpeg into `name` with `args` before the output.
    std::string Encode(const std::string& name, const std::string& args) {
        const std::string out = dir.Path(name);
        EXPECT_TRUE(Shell("ffmpeg -v error -y -i '" + dir.Path("tone.wav") + "' " + args + " '" + out + "'")) << name;
        return out;
    }
    std::string MutagenTag(const std::string& path, const std::string& kind, const std::string& values) {
        EXPECT_TRUE(Shell(Tool() + " tag '" + path + "' " + kind + " " + values)) << kind;
        return path;
    }
    TempDir dir;
};

struct Expect {
    std::optional<double> tg, tp, ag, ap;
};

void Check(const std::string& what, const ReplayGain& got, const Expect& e) {
    const std::pair<const std::optional<double>&, const std::optional<double>&> pairs[] = {
        {got.trackGain, e.tg}, {got.trackPeak, e.tp}, {got.albumGain, e.ag}, {got.albumPeak, e.ap}};
    const char* names[] = {"track gain", "track peak", "album gain", "album peak"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(pairs[k].first.has_value(), pairs[k].second.has_value()) << what << ": " << names[k];
        if (pairs[k].first) {
            EXPECT_NEAR(*pairs[k].first, *pairs[k].second, 0.002) << what << ": " << names[k];
        }
    }
}

TEST_F(ReplayGainFiles, EveryTagKindIsRead) {
    const std::string kAll = "REPLAYGAIN_TRACK_GAIN='-6.50 dB' REPLAYGAIN_TRACK_PEAK=0.988553 "
                             "REPLAYGAIN_ALBUM_GAIN='+3.2 dB' REPLAYGAIN_ALBUM_PEAK=1.05";
    const Expect all{-6.5, 0.988553, 3.2, 1.05};
    struct Case {
        const char* name;
        std::function<std::string()> make;
        Expect expect;
    } cases[] = {
        {"FLAC Vorbis comments (metaflac)",
         [&] {
             const std::string f = Encode("a.flac", "-c:a flac");
             EXPECT_TRUE(Shell("metaflac --set-tag='REPLAYGAIN_TRACK_GAIN=-6.50 dB' --set-tag=REPLAYGAIN_TRACK_PEAK=0.988553 "
                             "--set-tag='REPLAYGAIN_ALBUM_GAIN=+3.2 dB' --set-tag=REPLAYGAIN_ALBUM_PEAK=1.05 '" + f + "'"));
             return f;
         },
         all},
        {"Ogg Vorbis, keys in lower case (ffmpeg)",
         [&] { return Encode("a.ogg", "-c:a libvorbis -metadata 'replaygain_track_gain=-3.00 dB' -metadata replaygain_track_peak=0.5"); },
         {-3.0, 0.5, {}, {}}},
        {"Opus R128 gains (ffmpeg)",
         [&] { return Encode("a.opus", "-c:a libopus -metadata R128_TRACK_GAIN=-1280 -metadata R128_ALBUM_GAIN=256"); },
         {0.0, {}, 6.0, {}}},
        {"MP3 ID3v2 TXXX (ffmpeg)",
         [&] {
             return Encode("a.mp3", "-c:a libmp3lame -metadata 'REPLAYGAIN_TRACK_GAIN=-7.25 dB' "
                                    "-metadata REPLAYGAIN_TRACK_PEAK=0.75 -metadata 'REPLAYGAIN_ALBUM_GAIN=-8 dB'");
         },
         {-7.25, 0.75, -8.0, {}}},
        {"MP3 ID3v2 RVA2 (mutagen)",
         [&] { return MutagenTag(Encode("b.mp3", "-c:a libmp3lame"), "rva2", "track=-4.5:0.5 album=-5.25:0.25"); },
         {-4.5, 0.5, -5.25, 0.25}},
        {"MP3 APEv2, as mp3gain writes (mutagen)",
         [&] { return MutagenTag(Encode("c.mp3", "-c:a libmp3lame"), "ape", kAll); }, all},
        {"MP3 TXXX behind a 2 MiB picture, read frame by frame (mutagen)",
         [&] {
             const std::string f = MutagenTag(Encode("big.mp3", "-c:a libmp3lame"), "apic", "cover=2097152");
             return MutagenTag(f, "txxx", "REPLAYGAIN_TRACK_GAIN='-1.50 dB' REPLAYGAIN_ALBUM_PEAK=0.5");
         },
         {-1.5, {}, {}, 0.5}},
        {"MP3 APEv2 items behind a 2 MiB binary item (mutagen)",
         [&] {
             const std::string f = MutagenTag(Encode("bigape.mp3", "-c:a libmp3lame"), "apebin", "'Cover Art (Front)=2097152'");
             return MutagenTag(f, "ape", "replaygain_track_gain='-2.50 dB'");
         },
         {-2.5, {}, {}, {}}},
        {"MP4 freeform atoms (mutagen)",
         [&] {
             return MutagenTag(Encode("a.m4a", "-c:a aac"), "mp4",
                               "replaygain_track_gain='-6.50 dB' replaygain_track_peak=0.988553 "
                               "replaygain_album_gain='+3.2 dB' replaygain_album_peak=1.05");
         },
         all},
        {"WavPack APEv2 (ffmpeg)",
         [&] { return Encode("a.wv", "-c:a wavpack -metadata 'REPLAYGAIN_TRACK_GAIN=2.5 dB' -metadata REPLAYGAIN_ALBUM_PEAK=0.9"); },
         {2.5, {}, {}, 0.9}},
        {"WAVE id3 chunk (mutagen)",
         [&] { return MutagenTag(Encode("a.wav", "-c:a pcm_s16le"), "wave", kAll); }, all},
        {"junk and locale commas read as missing (metaflac)",
         [&] {
             const std::string f = Encode("junk.flac", "-c:a flac");
             EXPECT_TRUE(Shell("metaflac --set-tag='REPLAYGAIN_TRACK_GAIN=-6,50 dB' --set-tag=REPLAYGAIN_TRACK_PEAK=loud "
                             "--set-tag='REPLAYGAIN_ALBUM_GAIN=-2 dB' '" + f + "'"));
             return f;
         },
         {{}, {}, -2.0, {}}},
        {"no tag at all", [&] { return Encode("plain.flac", "-c:a flac"); }, {}},
    };
    for (const Case& c : cases) {
        const std::string path = c.make();
        Check(c.name, vbmp3::tags::ReadReplayGain(path), c.expect);
    }
    EXPECT_FALSE(vbmp3::tags::ReadReplayGain(dir.Path("missing.flac")).any());
}

// Written in each file's own tag kind: mutagen reads the values back, other
// tags stay, the decoded audio is the same, and our reader agrees.
TEST_F(ReplayGainFiles, WritesGoInTheFilesOwnTagKind) {
    ReplayGain v;
    v.trackGain = -6.504;
    v.trackPeak = 0.912345;
    v.albumGain = 1.5;
    v.albumPeak = 0.99;
    struct Case {
        const char* name;
        const char* args;
        const char* gainKey;  // as mutagen names it
        std::string gainText;
    } cases[] = {
        {"a.flac", "-c:a flac", "replaygain_track_gain", "-6.50 dB"},
        {"a.ogg", "-c:a libvorbis", "replaygain_track_gain", "-6.50 dB"},
        {"a.opus", "-c:a libopus", "r128_track_gain", "-2945"},  // (-6.504 - 5) x 256
        {"a.mp3", "-c:a libmp3lame", "replaygain_track_gain", "-6.50 dB"},
        {"a.m4a", "-c:a aac", "replaygain_track_gain", "-6.50 dB"},
        {"a.wv", "-c:a wavpack", "replaygain_track_gain", "-6.50 dB"},
        {"a.wav", "-c:a pcm_s16le", "replaygain_track_gain", "-6.50 dB"},
    };
    for (const Case& c : cases) {
        const std::string path = Encode(c.name, std::string(c.args) + " -metadata title=Keep");
        const std::string pcm = PcmDigest(path);
        ASSERT_FALSE(pcm.empty()) << c.name;
        ASSERT_TRUE(vbmp3::tags::WriteReplayGain(path, v)) << c.name;
        const QJsonObject m = MutagenGains(path);
        EXPECT_EQ(m[c.gainKey].toString().toStdString(), c.gainText) << c.name;
        const bool opus = std::string(c.name) == "a.opus";
        if (!opus) {
            EXPECT_EQ(m["replaygain_track_peak"].toString().toStdString(), "0.912345") << c.name;
            EXPECT_EQ(m["replaygain_album_gain"].toString().toStdString(), "1.50 dB") << c.name;
            EXPECT_EQ(m["replaygain_album_peak"].toString().toStdString(), "0.990000") << c.name;
        } else {
            EXPECT_EQ(m["r128_album_gain"].toString().toStdString(), "-896") << c.name;
        }
        EXPECT_EQ(PcmDigest(path), pcm) << c.name << ": the audio changed";
        const ReplayGain back = vbmp3::tags::ReadReplayGain(path);
        Check(c.name, back, opus ? Expect{-6.504, {}, 1.5, {}} : Expect{-6.5, 0.912345, 1.5, 0.99});
        EXPECT_NE(RunCommand("ffprobe -v error -show_entries format_tags:stream_tags '" + path + "'").find("Keep"),
                  std::string::npos)
            << c.name << ": the title went";
    }
}

// Writing only the track values keeps the album's, and a second write
// replaces rather than adds (also a key of other letter case).
TEST_F(ReplayGainFiles, PartialWritesKeepTheRestAndReplace) {
    const std::string f = Encode("p.flac", "-c:a flac");
    ASSERT_TRUE(Shell("metaflac --set-tag='replaygain_album_gain=-1.00 dB' --set-tag='replaygain_track_gain=-9 dB' '" + f + "'"));
    ReplayGain track;
    track.trackGain = -3.0;
    ASSERT_TRUE(vbmp3::tags::WriteReplayGain(f, track));
    ASSERT_TRUE(vbmp3::tags::WriteReplayGain(f, track));
    std::string listed = RunCommand("metaflac --export-tags-to=- '" + f + "'");
    for (char& ch : listed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const auto count = [&listed](const std::string& s) {
        size_t n = 0;
        for (size_t at = listed.find(s); at != std::string::npos; at = listed.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("replaygain_track_gain="), 1u) << listed;
    EXPECT_EQ(count("replaygain_track_gain=-3.00 db\n"), 1u) << listed;
    EXPECT_EQ(count("replaygain_album_gain=-1.00 db\n"), 1u) << listed;
    EXPECT_FALSE(vbmp3::tags::WriteReplayGain(f, ReplayGain{}));  // nothing to write
    EXPECT_FALSE(vbmp3::tags::WriteReplayGain(dir.Path("missing.mp3"), track));
}

}  // namespace
