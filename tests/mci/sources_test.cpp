// The media sources on hostile and loud input: MIDI timing at the extremes
// and its level, FFmpeg streams that change their format, and what an
// FFmpeg open may allocate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "bounded_child.h"
#include "ffmpeg_source.h"
#include "mci.h"
#include "mci_fixtures.h"
#include "midi_source.h"

using namespace mcitest;
using quorvex::mci::MidiSource;
using quorvex::mci::Source;

namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Division 1, the slowest tempo and the longest delta: 2^52 us of silence
// before the end (the frame of it overflowed 64 bits).
TEST(MidiSource, LongestTimesStayExact) {
    TempDir dir;
    TrackBuilder t;
    t.tempo(0, 0xFFFFFF).event(0, {0xC0, 0}).event(0x0FFFFFFF, {0x90, 60, 100}).event(1, {0x80, 60, 0}).end(0);
    writeFile(dir.file("long.mid"), smf(0, 1, {t}));
    std::unique_ptr<Source> s;
    ASSERT_EQ(MidiSource::create(dir.file("long.mid"), kFont, s), MCI_OK);
    const int64_t endUs = int64_t(0x10000000) * 0xFFFFFF;
    EXPECT_EQ(s->lengthMs(), endUs / 1000);
    const int64_t endFrame = endUs / 1000000 * 44100 + endUs % 1000000 * 44100 / 1000000;
    const int64_t noteFrame = (endUs - 0xFFFFFF) / 1000000 * 44100 + (endUs - 0xFFFFFF) % 1000000 * 44100 / 1000000;
    EXPECT_EQ(s->seekFrame(endFrame - 100), endFrame - 100);
    std::vector<int16_t> buf(2 * 1000);
    EXPECT_EQ(s->read(buf.data(), 1000), 100);
    EXPECT_EQ(s->read(buf.data(), 1000), 0);
    // The note sounds at its frame, not before.
    ASSERT_EQ(s->seekFrame(noteFrame - 1000), noteFrame - 1000);
    ASSERT_EQ(s->read(buf.data(), 1000), 1000);
    auto loudest = [&] {
        int m = 0;
        for (int16_t v : buf) m = std::max(m, std::abs(int(v)));
        return m;
    };
    EXPECT_LE(loudest(), 2);
    ASSERT_EQ(s->read(buf.data(), 1000), 1000);
    EXPECT_GT(loudest(), 300);
}

struct Level {
    double peakDb, rmsDb;
    long clipped;  // samples at full scale
};
Level Measure(Source& s) {
    std::vector<int16_t> buf(2 * 4096);
    double peak = 0, sum = 0;
    long n = 0, clipped = 0;
    for (long got; (got = s.read(buf.data(), 4096)) > 0;) {
        for (long i = 0; i < 2 * got; ++i) {
            const double v = buf[size_t(i)] / 32768.0;
            peak = std::max(peak, std::fabs(v));
            sum += v * v;
            clipped += buf[size_t(i)] >= 32767 || buf[size_t(i)] <= -32767;
        }
        n += 2 * got;
    }
    return {20 * std::log10(std::max(peak, 1e-9)), 10 * std::log10(std::max(sum / std::max(n, 1L), 1e-18)),
            clipped};
}

// A General MIDI piano at velocity 100 comes out at the level of mastered
// music, and a dense piece of 16 channels at full velocity does not clip.
TEST(MidiSource, LevelOfMasteredAudioWithoutClipping) {
    TempDir dir;
    TrackBuilder piano;
    piano.tempo(0, 500000).event(0, {0xC0, 0}).event(0, {0xB0, 7, 100});
    const uint8_t melody[] = {60, 64, 67, 72, 67, 64, 60, 62, 65, 69, 65, 62};
    for (uint8_t k : melody) piano.event(0, {0x90, k, 100}).event(240, {0x80, k, 0});
    piano.event(0, {0x90, 60, 100}).event(0, {0x90, 64, 100}).event(0, {0x90, 67, 100}).end(960);
    writeFile(dir.file("piano.mid"), smf(0, 480, {piano}));

    std::vector<TrackBuilder> dense;
    TrackBuilder tempo;
    tempo.tempo(0, 500000).end(0);
    dense.push_back(tempo);
    for (int ch = 0; ch < 16; ++ch) {
        TrackBuilder t;
        const uint8_t s = uint8_t(ch);
        t.event(0, {uint8_t(0xC0 | s), uint8_t(ch == 9 ? 0 : ch * 8 % 128)}).event(0, {uint8_t(0xB0 | s), 7, 127})
            .event(0, {uint8_t(0xB0 | s), 11, 127});
        for (int beat = 0; beat < 8; ++beat) {
            for (int v = 0; v < 4; ++v) t.event(0, {uint8_t(0x90 | s), uint8_t(36 + (ch * 5 + v * 7 + beat) % 60), 127});
            for (int v = 0; v < 4; ++v)
                t.event(v == 0 ? 240 : 0, {uint8_t(0x80 | s), uint8_t(36 + (ch * 5 + v * 7 + beat) % 60), 0});
        }
        dense.push_back(t.end(480));
    }
    writeFile(dir.file("dense.mid"), smf(1, 480, dense));

    std::unique_ptr<Source> s;
    ASSERT_EQ(MidiSource::create(dir.file("piano.mid"), kFont, s), MCI_OK);
    Level soft = Measure(*s);
    ASSERT_EQ(MidiSource::create(dir.file("dense.mid"), kFont, s), MCI_OK);
    Level full = Measure(*s);
    // Mastered music peaks near full scale with an RMS of -20 to -10 dBFS.
    EXPECT_GT(soft.peakDb, -9.0);
    EXPECT_LT(soft.peakDb, -2.0);
    EXPECT_GT(soft.rmsDb, -26.0);
    EXPECT_EQ(full.clipped, 0);
    EXPECT_LE(full.peakDb, -0.29);
    EXPECT_GT(full.rmsDb, -12.0);
}

// The synth of a closed file is kept for the next open: the next file
// sounds exactly as from a fresh synth, even when the last one was closed
// with notes and reverb still ringing.
TEST(MidiSource, ASynthKeptFromAClosedFileRendersAsAFreshOne) {
    TempDir dir;
    TrackBuilder t;
    t.tempo(0, 500000).event(0, {0xC0, 48}).event(0, {0xB0, 91, 127});  // strings, full reverb
    for (int n = 0; n < 6; ++n) t.event(0, {0x90, uint8_t(48 + 4 * n), 120});
    writeFile(dir.file("chord.mid"), smf(0, 480, {t.end(4 * 480)}));
    auto render = [&](long frames) {
        std::unique_ptr<Source> s;
        EXPECT_EQ(MidiSource::create(dir.file("chord.mid"), kFont, s), MCI_OK);
        std::vector<int16_t> buf(2 * static_cast<size_t>(frames));
        if (s) {
            EXPECT_EQ(s->seekFrame(0), 0);
            EXPECT_EQ(s->read(buf.data(), frames), frames);
        }
        return buf;
    };
    const std::vector<int16_t> first = render(30000);  // closed mid-chord
    const std::vector<int16_t> again = render(30000);
    EXPECT_EQ(first, again);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1000);
}

// The program's open (the soundfont found in the program folder) leaves
// the soundfont loading while it returns; positioned before the first read,
// the file starts with its programs and controllers set and without the
// notes before that point, exactly as an open that had the soundfont.
TEST(MidiSource, AnOpenWhoseSoundfontLoadsMeanwhileSoundsTheSame) {
    TempDir dir;
    TempDir home;
    std::filesystem::create_symlink(kFont, home.file("Quorvex.sf2"));
    setenv("QUORVEX_HOME", home.path.c_str(), 1);
    TrackBuilder t;
    t.tempo(0, 500000).event(0, {0xC0, 48}).event(0, {0xB0, 7, 90}).event(0, {0xE0, 0, 80});
    t.event(0, {0x90, 36, 120});  // held on: skipped by a seek past it
    for (int n = 0; n < 4; ++n) t.event(n ? 0 : 960, {0x90, uint8_t(48 + 5 * n), 110});
    writeFile(dir.file("late.mid"), smf(0, 480, {t.end(2 * 480)}));
    auto render = [&](bool found, int64_t from) {
        std::unique_ptr<Source> s;
        const int r = found ? MidiSource::create(dir.file("late.mid"), s)
                            : MidiSource::create(dir.file("late.mid"), home.file("Quorvex.sf2"), s);
        EXPECT_EQ(r, MCI_OK);
        std::vector<int16_t> buf(2 * 40000);
        if (s) {
            EXPECT_EQ(s->seekFrame(from), from);
            EXPECT_EQ(s->read(buf.data(), 40000), 40000);
        }
        return buf;
    };
    const std::vector<int16_t> first = render(true, 22050);  // half a second in, before the notes
    const std::vector<int16_t> loaded = render(false, 22050);
    unsetenv("QUORVEX_HOME");
    EXPECT_EQ(first, loaded);
    // Quiet up to the notes at 1 s, then loud.
    EXPECT_LE(*std::max_element(first.begin(), first.begin() + 2 * 20000), 2);
    EXPECT_GT(*std::max_element(first.begin() + 2 * 22050, first.end()), 1000);
}

}  // namespace

namespace {

using quorvex::mci::FfmpegSource;

std::vector<uint8_t> ReadBytes(const std::string& path) { return readFile(path); }

// ADTS AAC whose frames change channels (two, then one) and rate: the
// converter set up for the first frames crashed on the others.
TEST(FfmpegSource, StreamsChangingTheirFormatPlayOn) {
    TempDir dir;
    auto make = [&](const std::string& name, int hz, int rate, int channels) {
        const std::string path = dir.file(name);
        EXPECT_EQ(runShell("ffmpeg -loglevel quiet -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                           ":sample_rate=" + std::to_string(rate) + ":duration=1 -ac " +
                           std::to_string(channels) + " -c:a aac -b:a 48k '" + path + "'"),
                  0);
        return ReadBytes(path);
    };
    const auto stereo = make("st.aac", 440, 44100, 2), mono = make("mo.aac", 880, 44100, 1),
               mono22 = make("mo22.aac", 880, 22050, 1);
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The first n ADTS frames of a stream.
    auto head = [](const std::vector<uint8_t>& a, int n) {
        size_t at = 0;
        for (int i = 0; i < n && at + 6 < a.size(); ++i)
            at += size_t((a[at + 3] & 3) << 11 | a[at + 4] << 3 | a[at + 5] >> 5);
        return std::vector<uint8_t>(a.begin(), a.begin() + long(std::min(at, a.size())));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int channels;
        double seconds;  // about
    } cases[] = {
        {"stereo then mono", cat(stereo, mono), 2, 2},
        {"mono then stereo", cat(mono, stereo), 1, 2},
        {"stereo then mono at half the rate", cat(stereo, mono22), 2, 2},
        {"a few frames of each", cat(cat(head(stereo, 4), head(mono, 4)), head(stereo, 4)), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("x.aac"), c.data);
        std::unique_ptr<Source> s;
        ASSERT_EQ(FfmpegSource::create(dir.file("x.aac"), s), MCI_OK);
        EXPECT_EQ(s->rate(), 44100);
        EXPECT_EQ(s->channels(), c.channels);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int16_t> all, buf(2 * 4096);
            for (long n; (n = s->read(buf.data(), 4096)) > 0;)
                all.insert(all.end(), buf.begin(), buf.begin() + n * s->channels());
            const size_t frames = all.size() / size_t(s->channels());
            EXPECT_EQ(s->seekFrame(0), 0);
            if (c.seconds == 0) {
                EXPECT_GT(frames, 4 * 1024u);
                continue;
            }
            EXPECT_NEAR(double(frames), c.seconds * 44100.0, 44100 * 0.15);
            // The second part's tone plays at its own pitch.
            const size_t from = size_t(44100 * 1.3), span = 22050;
            int crossings = 0;
            for (size_t i = from + 1; i < from + span && i < frames; ++i)
                crossings += (all[(i - 1) * size_t(s->channels())] < 0) != (all[i * size_t(s->channels())] < 0);
            EXPECT_NEAR(crossings / 2.0 * 44100 / span, c.channels == 2 ? 880 : 440, 20);
        }
    }
}

}  // namespace

namespace {

// A small WAVE whose chunks claim sizes of a gigabyte or more.
std::vector<uint8_t> LyingWave(const char* chunk, uint32_t claimed, const std::vector<uint8_t>& inside) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    put32le(v, 0xFFFFFFF0u);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32le(v, 16);
    put16le(v, 1);
    put16le(v, 2);
    put32le(v, 44100);
    put32le(v, 44100 * 4);
    put16le(v, 4);
    put16le(v, 16);
    v.insert(v.end(), chunk, chunk + 4);
    put32le(v, claimed);
    v.insert(v.end(), inside.begin(), inside.end());
    while (v.size() < 2400) v.push_back(uint8_t(v.size() * 7));
    return v;
}

// What an FFmpeg open may take is bounded: a file of 2.4 KB claiming
// gigabytes in its chunks opens or is refused within a modest amount of
// memory.
TEST(FfmpegSource, OpenTakesMemoryInProportion) {
    TempDir dir;
    auto tagged = [](const char* id, uint32_t size) {
        std::vector<uint8_t> v = {'I', 'N', 'F', 'O'};
        v.insert(v.end(), id, id + 4);
        put32le(v, size);
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"LIST INFO entry", LyingWave("LIST", 0xFFFFFF00u, tagged("INAM", 0x58000000u))},
        {"LIST INFO entry 2", LyingWave("LIST", 0x60000000u, tagged("IART", 0x50000000u))},
        {"bext", LyingWave("bext", 0x58000000u, {})},
        {"axml", LyingWave("axml", 0x58000000u, {})},
        {"iXML", LyingWave("iXML", 0x58000000u, {})},
        {"ID3", LyingWave("ID3 ", 0x58000000u, {'I', 'D', '3', 4, 0, 0, 0x7f, 0x7f, 0x7f, 0x7f})},
        {"id3", LyingWave("id3 ", 0x58000000u, {'I', 'D', '3', 3, 0, 0, 0x7f, 0x7f, 0x7f, 0x7f})},
        {"cue", LyingWave("cue ", 0x58000000u, {0xff, 0xff, 0xff, 0x0f})},
        {"smpl", LyingWave("smpl", 0x58000000u, {})},
        {"data", LyingWave("data", 0xFFFFFFF0u, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("x.wav"), c.data);
        auto run = bounded_child::Run(
            [&] {
                std::unique_ptr<Source> s;
                const int r = FfmpegSource::create(dir.file("x.wav"), s);
                if (r == MCI_OK) {
                    std::vector<int16_t> buf(2 * 4096);
                    while (s->read(buf.data(), 4096) > 0) {
                    }
                }
                return r == MCI_OK || r == MCI_ERR_INVALID_FILE;
            },
            size_t(4) << 30, 30);
        EXPECT_TRUE(run.ok) << run.what;
        EXPECT_LT(run.maxRssKb, 256L << 10) << "KiB";
    }
}

}  // namespace
