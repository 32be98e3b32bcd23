// The benches' music-like test signal, written as a 44.1 kHz stereo WAVE.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quorvex::bench {

// Music-like stereo: a chord with vibrato, a bass line and some noise.
inline void WriteMusicWave(const std::string& path, int seconds) {
    const int rate = 44100;
    long frames = static_cast<long>(rate) * seconds;
    std::ofstream f(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    put32(static_cast<uint32_t>(36 + frames * 4));
    f.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    f.write("data", 4);
    put32(static_cast<uint32_t>(frames * 4));
    uint32_t seed = 7;
    const double pi = 3.14159265358979;
    std::vector<int16_t> buf;
    buf.reserve(2 * 4096);
    for (long i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        int bar = static_cast<int>(t / 2) % 4;
        const double roots[4] = {220, 174.6, 196, 261.6};
        double r = roots[bar] * (1 + 0.003 * std::sin(2 * pi * 5 * t));
        double chord = 0.15 * (std::sin(2 * pi * r * t) + std::sin(2 * pi * r * 1.26 * t) + std::sin(2 * pi * r * 1.5 * t));
        double bass = 0.25 * std::sin(2 * pi * roots[bar] / 2 * t) * (0.6 + 0.4 * std::sin(2 * pi * 2 * t));
        seed = seed * 1664525u + 1013904223u;
        double noise = ((seed >> 8) / double(1 << 24) - 0.5) * 0.06;
        double l = chord + bass + noise, rr = chord * 0.9 + bass + noise;
        buf.push_back(static_cast<int16_t>(std::lrint(std::clamp(l, -1.0, 1.0) * 32000)));
        buf.push_back(static_cast<int16_t>(std::lrint(std::clamp(rr, -1.0, 1.0) * 32000)));
        if (buf.size() == buf.capacity()) {
            f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 2));
            buf.clear();
        }
    }
    f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 2));
}

}  // namespace quorvex::bench
