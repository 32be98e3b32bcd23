// Audio fixtures for the engine tests, generated at test time: tones and
// noise as PCM WAVE, MP3s encoded by the lame command, RIFF wrappers around
// MP3 data, and broken files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

constexpr double kPi = 3.14159265358979323846;

inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A signal: value in [-1, 1] for channel c at frame i.
using Signal = std::function<double(int c, long i)>;

inline Signal Tone(double hz, double amp, int rate) {
    return [=](int c, long i) { return amp * std::sin(2 * kPi * hz * i / rate + c * 0.5); };
}

// Interleaved int16 frames of a signal.
inline std::vector<int16_t> Render(const Signal& s, long frames, int channels) {
    std::vector<int16_t> v(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * channels + c] = static_cast<int16_t>(std::lrint(std::clamp(s(c, i), -1.0, 32767.0 / 32768) * 32768));
    return v;
}

// PCM WAVE of `bits` (8, 16, 24, 32) from a signal.
inline std::string Wave(const Signal& s, long frames, int rate, int channels, int bits) {
    std::string data;
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double x = std::clamp(s(c, i), -1.0, 1.0);
            if (bits == 8) {
                data.push_back(static_cast<char>(std::clamp<long>(std::lrint(x * 127) + 128, 0, 255)));
            } else if (bits == 16) {
                Put16(data, static_cast<uint16_t>(std::clamp<long>(std::lrint(x * 32767), -32768, 32767)));
            } else if (bits == 32) {
                Put32(data, static_cast<uint32_t>(std::clamp<long long>(std::llrint(x * 2147483647.0), INT32_MIN, INT32_MAX)));
            } else {
                long v = std::clamp<long>(std::lrint(x * 8388607), -8388608, 8388607);
                data.push_back(static_cast<char>(v));
                data.push_back(static_cast<char>(v >> 8));
                data.push_back(static_cast<char>(v >> 16));
            }
        }
    }
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, static_cast<uint16_t>(channels));
    Put32(w, static_cast<uint32_t>(rate));
    Put32(w, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(w, static_cast<uint16_t>(channels * bits / 8));
    Put16(w, static_cast<uint16_t>(bits));
    w += "data";
    Put32(w, static_cast<uint32_t>(data.size()));
    return w + data;
}

// What our engine plays for such a WAVE: 16-bit stereo.
inline std::vector<int16_t> WaveAsPlayed(const std::string& wav) {
    uint16_t ch = static_cast<uint16_t>(static_cast<unsigned char>(wav[22]) | (static_cast<unsigned char>(wav[23]) << 8));
    uint16_t bits = static_cast<uint16_t>(static_cast<unsigned char>(wav[34]) | (static_cast<unsigned char>(wav[35]) << 8));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(wav.data()) + 44;
    size_t bytes = wav.size() - 44;
    int bps = bits / 8;
    size_t frames = bytes / (bps * ch);
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        int16_t s[2];
        for (int c = 0; c < ch; ++c) {
            const unsigned char* q = p + (i * ch + c) * bps;
            if (bps == 1) s[c] = static_cast<int16_t>((q[0] - 128) * 256);
            else s[c] = static_cast<int16_t>(q[bps - 2] | (q[bps - 1] << 8));
        }
        out.push_back(s[0]);
        out.push_back(ch == 2 ? s[1] : s[0]);
    }
    return out;
}

// What our engine plays for a WAVE deeper than 16 bits to a device that
// takes 32-bit samples: every bit, from the top of 32, stereo.
inline std::vector<int32_t> WaveAsPlayed32(const std::string& wav) {
    const auto* p = reinterpret_cast<const unsigned char*>(wav.data());
    const int ch = p[22], bps = p[34] / 8;
    const size_t frames = (wav.size() - 44) / (bps * ch);
    std::vector<int32_t> out;
    for (size_t i = 0; i < frames; ++i) {
        int32_t s[2];
        for (int c = 0; c < ch; ++c) {
            uint32_t v = 0;
            for (int b = 0; b < bps; ++b) v |= uint32_t(p[44 + (i * ch + c) * bps + b]) << (8 * (4 - bps + b));
            s[c] = static_cast<int32_t>(v);
        }
        out.push_back(s[0]);
        out.push_back(ch == 2 ? s[1] : s[0]);
    }
    return out;
}

inline bool Run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// MP3 data of a WAVE file through the lame command.
inline bool Lame(const std::string& wav, const std::string& mp3, const std::string& options) {
    return Run("lame --quiet " + options + " '" + wav + "' '" + mp3 + "'");
}

// Reference decode (16-bit, gapless) by the mpg123 command, mono spread
// to both channels as the engine plays it.
inline std::vector<int16_t> Mpg123Reference(const std::string& mp3, const std::string& tmp) {
    if (!Run("mpg123 -q -e s16 -w '" + tmp + "' '" + mp3 + "'")) return {};
    return WaveAsPlayed(ReadAll(tmp));
}

// RIFF RMP3 form around MP3 data, with an INFO list after the data.
inline std::string Rmp(const std::string& mp3) {
    std::string body = "RMP3data";
    Put32(body, static_cast<uint32_t>(mp3.size()));
    body += mp3;
    if (mp3.size() & 1) body.push_back('\0');
    std::string info = "INFOINAM";
    Put32(info, 6);
    info += std::string("Title\0", 6);
    body += "LIST";
    Put32(body, static_cast<uint32_t>(info.size()));
    body += info;
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(body.size()));
    return w + body;
}

// WAVE with format 0x55 (MPEG layer 3) around MP3 data.
inline std::string WaveMp3(const std::string& mp3, int rate, int channels) {
    std::string fmt;
    Put16(fmt, 0x55);
    Put16(fmt, static_cast<uint16_t>(channels));
    Put32(fmt, static_cast<uint32_t>(rate));
    Put32(fmt, 16000);
    Put16(fmt, 1);
    Put16(fmt, 0);
    Put16(fmt, 12);  // extra: MPEGLAYER3WAVEFORMAT
    Put16(fmt, 1);
    Put32(fmt, 2);
    Put16(fmt, 418);
    Put16(fmt, 1);
    Put16(fmt, 1393);
    std::string body = "WAVEfmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "fact";
    Put32(body, 4);
    Put32(body, 0);
    body += "data";
    Put32(body, static_cast<uint32_t>(mp3.size()));
    body += mp3;
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(body.size()));
    return w + body;
}

inline std::vector<int16_t> ReadRaw(const std::string& path) {
    std::string raw = ReadAll(path);
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.data(), v.size() * 2);
    return v;
}

// Dominant frequency of one channel by a zero-crossing count.
inline double ZeroCrossHz(const std::vector<int16_t>& lr, size_t from, size_t frames, int rate) {
    int crossings = 0;
    for (size_t i = from + 1; i < from + frames && 2 * i + 1 < lr.size(); ++i)
        if ((lr[2 * (i - 1)] < 0) != (lr[2 * i] < 0)) ++crossings;
    return crossings / 2.0 * rate / static_cast<double>(frames);
}

inline double Rms(const std::vector<int16_t>& lr, size_t from, size_t frames, int ch) {
    double s = 0;
    size_t n = 0;
    for (size_t i = from; i < from + frames && 2 * i + ch < lr.size(); ++i, ++n) s += double(lr[2 * i + ch]) * lr[2 * i + ch];
    return n ? std::sqrt(s / n) : 0;
}

}  // namespace fixtures
