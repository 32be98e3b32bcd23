// The SMF reader: merging tracks, the tempo map, damaged files.
#include "smf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "bounded_child.h"
#include "mci_fixtures.h"

using quorvex::mci::MidiSequence;
using namespace mcitest;

namespace {

MidiSequence parsed(const std::vector<uint8_t>& data) {
    MidiSequence s;
    EXPECT_TRUE(s.parse(data.data(), data.size()));
    return s;
}

}  // namespace

TEST(Smf, TempoMapAcrossTracks) {
    const MidiSequence s = parsed(tempoChangeSong());
    EXPECT_EQ(s.endTick(), 3120u);
    EXPECT_EQ(s.lengthUs(), kTempoChangeSongMs * 1000);
    EXPECT_EQ(s.tickToUs(960), 1000000);
    EXPECT_EQ(s.tickToUs(1200), 1125000);  // 240 ticks at 240 bpm
    EXPECT_EQ(s.tickToUs(3000), 2250000);
    // Events merged by tick, the note track's program change first.
    ASSERT_FALSE(s.events().empty());
    EXPECT_EQ(s.events().front().status, 0xc0);
    for (size_t i = 1; i < s.events().size(); ++i)
        EXPECT_LE(s.events()[i - 1].tick, s.events()[i].tick);
}

TEST(Smf, TempoInALaterTrackAndRunningStatus) {
    TrackBuilder a;
    a.event(0, {0x90, 60, 100})
        .event(480, {62, 100})
        .event(480, {0x80, 60, 0})
        .end(0);  // running status
    TrackBuilder b;
    b.tempo(480, 1000000).end(960);
    const MidiSequence s = parsed(smf(1, 480, {a, b}));
    EXPECT_EQ(s.endTick(), 1440u);
    EXPECT_EQ(s.lengthUs(), 500000 + 2000000);
    ASSERT_EQ(s.events().size(), 3u);
    EXPECT_EQ(s.events()[1].status, 0x90);
    EXPECT_EQ(s.events()[1].data1, 62);
}

TEST(Smf, SmpteDivisionIgnoresTempo) {
    TrackBuilder t;
    t.tempo(0, 1000000).end(25 * 40 * 3);  // 3 s at 25 fps, 40 ticks per frame
    const uint16_t division = uint16_t((uint8_t(-25) << 8) | 40);
    EXPECT_EQ(parsed(smf(0, division, {t})).lengthUs(), 3000000);
}

TEST(Smf, RmidWrapperAndSysex) {
    TrackBuilder t;
    t.event(0, {0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7}).end(960);
    const std::vector<uint8_t> inner = smf(0, 480, {t});
    std::vector<uint8_t> riff = {'R', 'I', 'F', 'F'};
    put32le(riff, uint32_t(4 + 8 + 6 + 8 + inner.size()));
    riff.insert(riff.end(), {'R', 'M', 'I', 'D', 'J', 'U', 'N', 'K', 6,   0,   0,
                             0,   1,   2,   3,   4,   5,   6,   'd', 'a', 't', 'a'});
    put32le(riff, uint32_t(inner.size()));
    riff.insert(riff.end(), inner.begin(), inner.end());
    const MidiSequence s = parsed(riff);
    EXPECT_EQ(s.lengthUs(), 1000000);
    ASSERT_EQ(s.sysex().size(), 1u);
    EXPECT_EQ(s.sysex()[0], (std::vector<uint8_t>{0x7e, 0x7f, 0x09, 0x01}));
}

TEST(Smf, DamagedFiles) {
    std::vector<uint8_t> song = tempoChangeSong();
    // Every truncation parses or is rejected without reading past the end.
    for (size_t n = 0; n < song.size(); ++n) {
        MidiSequence s;
        std::vector<uint8_t> part(song.begin(), song.begin() + long(n));
        if (s.parse(part.data(), part.size())) {
            EXPECT_LE(s.endTick(), 3120u);
        }
    }
    // A track length beyond the file is cut to the file.
    std::vector<uint8_t> longTrack = song;
    longTrack[14 + 4] = 0x7f;
    MidiSequence s;
    EXPECT_TRUE(s.parse(longTrack.data(), longTrack.size()));

    const std::vector<std::vector<uint8_t>> rejected = {
        {},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
        {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0},     // division 0
        {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0},  // no track
        {'M', 'T', 'h', 'd', 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 1, 1, 0xe0},
    };
    for (const auto& r : rejected) {
        MidiSequence bad;
        EXPECT_FALSE(bad.parse(r.data(), r.size()));
    }
}

TEST(Smf, DataByteWithoutStatusEndsTheTrack) {
    TrackBuilder t;
    t.event(100, {0x40, 0x40}).event(100, {0x90, 60, 1});
    const MidiSequence s = parsed(smf(0, 96, {t}));
    EXPECT_TRUE(s.events().empty());
    EXPECT_EQ(s.endTick(), 100u);
}

TEST(Smf, OnlyRegularFilesAreRead) {
    TempDir dir;
    const std::string song = dir.file("song.mid");
    writeFile(song, tempoChangeSong());
    MidiSequence s;
    EXPECT_TRUE(MidiSequence::looksLikeMidi(song));
    EXPECT_TRUE(s.load(song));
    // A FIFO named like a MIDI file: refused at once (no writer is waited for).
    const std::string fifo = dir.file("fifo.mid");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto run = bounded_child::Run(
        [&] {
            MidiSequence f;
            return !MidiSequence::looksLikeMidi(fifo) && !f.load(fifo);
        },
        1u << 31, 20);
    EXPECT_TRUE(run.ok) << run.what;
    EXPECT_FALSE(s.load(dir.path));  // a folder
}
