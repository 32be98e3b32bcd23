// Test media made at test time: standard MIDI files, WAVE files, CD images.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace mcitest {

// A fresh folder under /tmp, removed by the destructor.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/mci_test_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

// Builds one MTrk chunk from (delta, bytes) events.
struct TrackBuilder {
    std::vector<uint8_t> data;
    TrackBuilder& event(uint32_t delta, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> vlq;
        vlq.push_back(delta & 0x7f);
        while (delta >>= 7) vlq.insert(vlq.begin(), uint8_t(0x80 | (delta & 0x7f)));
        data.insert(data.end(), vlq.begin(), vlq.end());
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TrackBuilder& tempo(uint32_t delta, uint32_t usPerQuarter) {
        return event(delta, {0xff, 0x51, 0x03, uint8_t(usPerQuarter >> 16),
                             uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
    }
    TrackBuilder& end(uint32_t delta) { return event(delta, {0xff, 0x2f, 0x00}); }
};

inline void put32be(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
inline void put32le(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 0; s <= 24; s += 8) v.push_back(uint8_t(x >> s));
}
inline void put16le(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

inline std::vector<uint8_t> smf(uint16_t format, uint16_t division,
                                const std::vector<TrackBuilder>& tracks) {
    std::vector<uint8_t> v = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              uint8_t(format),
                              0,
                              uint8_t(tracks.size()),
                              uint8_t(division >> 8),
                              uint8_t(division)};
    for (const TrackBuilder& t : tracks) {
        v.insert(v.end(), {'M', 'T', 'r', 'k'});
        put32be(v, uint32_t(t.data.size()));
        v.insert(v.end(), t.data.begin(), t.data.end());
    }
    return v;
}

// Format 1, 480 ticks per quarter: tempo track with 120 bpm for 960 ticks
// (1 s), then 240 bpm for 1920 ticks (1 s), then 60 bpm for 240 ticks
// (0.5 s): 2.5 s. A piano plays a note every quarter.
inline std::vector<uint8_t> tempoChangeSong() {
    TrackBuilder tempo;
    tempo.tempo(0, 500000).tempo(960, 250000).tempo(1920, 1000000).end(240);
    TrackBuilder notes;
    notes.event(0, {0xc0, 0x00}).event(0, {0xb0, 0x07, 0x7f});
    for (int i = 0; i < 12; ++i)
        notes.event(0, {0x90, uint8_t(60 + i), 100}).event(240, {0x80, uint8_t(60 + i), 0});
    notes.event(0, {0x90, 72, 100}).event(240, {0x90, 72, 0});  // note-on with velocity 0 ends it
    notes.end(0);
    return smf(1, 480, {tempo, notes});
}
constexpr int64_t kTempoChangeSongMs = 2500;

// A WAVE file of 32-bit float samples (format 3), stereo.
inline std::vector<uint8_t> floatWave(int rate, const std::vector<float>& interleaved) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    const uint32_t dataBytes = uint32_t(interleaved.size() * 4);
    put32le(v, 36 + 14 + dataBytes);  // with a fact chunk
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32le(v, 18);
    put16le(v, 3);
    put16le(v, 2);
    put32le(v, uint32_t(rate));
    put32le(v, uint32_t(rate * 8));
    put16le(v, 8);
    put16le(v, 32);
    put16le(v, 0);
    v.insert(v.end(), {'f', 'a', 'c', 't'});
    put32le(v, 4);
    put32le(v, uint32_t(interleaved.size() / 2));
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32le(v, dataBytes);
    for (float f : interleaved) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32le(v, bits);
    }
    return v;
}

inline int runShell(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace mcitest
