// Test helpers for the encoders: WAVE fixtures, decoding back with
// libmpg123, tone measurement and MPEG frame walking.
#pragma once

#include <dirent.h>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace audio_check {

inline void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAVE header for `format` (1 PCM, 3 float, 0x55 MPEG) with the given data
// size field.
inline std::string WaveHeader(int rate, int channels, int bits, uint32_t dataSize, int format = 1) {
    std::string h = "RIFF";
    Put32(h, 36 + dataSize);
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, static_cast<uint16_t>(format));
    Put16(h, static_cast<uint16_t>(channels));
    Put32(h, static_cast<uint32_t>(rate));
    Put32(h, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(h, static_cast<uint16_t>(channels * bits / 8));
    Put16(h, static_cast<uint16_t>(bits));
    h += "data";
    Put32(h, dataSize);
    return h;
}

// A tone of `hz` at `amplitude` (of full scale) for `frames` sample frames;
// bits 8, 16, 24, 32 integer or -32 float.
inline std::string ToneWave(int rate, int channels, int bits, int64_t frames, double hz,
                            double amplitude) {
    int bytes = std::abs(bits) / 8;
    std::string data;
    data.reserve(static_cast<size_t>(frames * channels * bytes));
    for (int64_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                data.push_back(static_cast<char>(static_cast<int>(std::lround(v * 127)) + 128));
            } else if (bits == 16) {
                Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
            } else if (bits == 24) {
                int32_t s = static_cast<int32_t>(std::lround(v * 8388607));
                for (int k = 0; k < 3; ++k)
                    data.push_back(static_cast<char>((s >> (8 * k)) & 0xFF));
            } else if (bits == 32) {
                Put32(data,
                      static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 2147483647.0))));
            } else {
                float f = static_cast<float>(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                Put32(data, u);
            }
        }
    }
    return WaveHeader(rate, channels, std::abs(bits), static_cast<uint32_t>(data.size()),
                      bits < 0 ? 3 : 1) +
           data;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

struct Decoded {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    int64_t frames() const {
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    int64_t headerLength = -1;  // mpg123_length before decoding (LAME/Xing tag)
};

// Decodes with libmpg123 (gapless, float output).
inline Decoded Decode(const std::string& path) {
    Decoded d;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return d;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, path.c_str()) != MPG123_OK) {
        mpg123_delete(h);
        return d;
    }
    int enc = 0;
    if (mpg123_getformat(h, &d.rate, &d.channels, &enc) != MPG123_OK) {
        mpg123_close(h);
        mpg123_delete(h);
        return d;
    }
    d.headerLength = mpg123_length(h);
    std::vector<unsigned char> buf(65536);
    for (;;) {
        size_t got = 0;
        int rc = mpg123_read(h, buf.data(), buf.size(), &got);
        const float* f = reinterpret_cast<const float*>(buf.data());
        d.samples.insert(d.samples.end(), f, f + got / sizeof(float));
        if (rc == MPG123_DONE) break;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            mpg123_close(h);
            mpg123_delete(h);
            return d;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    d.ok = true;
    return d;
}

// Frequency of the first channel from zero crossings, and RMS level, over
// the middle of the signal (edges skipped).
struct Tone {
    double hz = 0;
    double rms = 0;
};
inline Tone Measure(const Decoded& d) {
    Tone t;
    int64_t n = d.frames();
    int64_t b = n / 10, e = n - n / 10;
    if (e - b < 100) return t;
    int crossings = 0;
    int64_t first = -1, last = -1;
    double sum = 0;
    for (int64_t i = b; i < e; ++i) {
        float x = d.samples[static_cast<size_t>(i * d.channels)];
        sum += static_cast<double>(x) * x;
        if (i > b) {
            float p = d.samples[static_cast<size_t>((i - 1) * d.channels)];
            if (p < 0 && x >= 0) {
                if (first < 0) first = i;
                last = i;
                ++crossings;
            }
        }
    }
    if (crossings > 1)
        t.hz = (crossings - 1) * static_cast<double>(d.rate) / static_cast<double>(last - first);
    t.rms = std::sqrt(sum / static_cast<double>(e - b));
    return t;
}

// MPEG layer III frames of a file: bit rates (kbit/s) and sample rate.
struct FrameWalk {
    std::vector<int> kbps;
    int rate = 0;
    bool clean = false;  // the file is whole frames from start to end
};
inline FrameWalk WalkFrames(const std::string& bytes) {
    static const int kBr[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    FrameWalk w;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t pos = 0, n = bytes.size();
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF || (p[pos + 1] & 0xE0) != 0xE0) return w;
        int ver = (p[pos + 1] >> 3) & 3, bi = p[pos + 2] >> 4, ri = (p[pos + 2] >> 2) & 3;
        if (ver == 1 || bi == 0 || bi == 15 || ri == 3) return w;
        int v = ver == 3 ? 0 : ver == 2 ? 1 : 2;
        int kbps = kBr[v == 0 ? 0 : 1][bi];
        w.rate = kRates[v][ri];
        w.kbps.push_back(kbps);
        pos += static_cast<size_t>((v == 0 ? 144 : 72) * kbps * 1000 / w.rate +
                                   ((p[pos + 2] >> 1) & 1));
    }
    w.clean = pos == n;
    return w;
}

// A fresh folder, removed by the destructor.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/encode_test_XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        if (!path.empty()) {
            std::string cmd = "rm -rf '" + path + "'";
            if (std::system(cmd.c_str()) != 0) std::perror("rm");
        }
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

}  // namespace audio_check
