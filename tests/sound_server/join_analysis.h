// The join of two halves of one piece, as the gapless test and bench
// measure it: the piece (music-like: a rising chord with a wobbling envelope
// and noise, so that no stretch repeats and a shift shows), its halves as
// PCM WAVE, and the alignment of a recording against it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvex::join {

constexpr double kPi = 3.14159265358979323846;

inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline void Put16(std::string& s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// The piece: 16-bit stereo frames.
inline std::vector<int16_t> Piece(long frames, int rate) {
    std::vector<int16_t> lr(static_cast<size_t>(2 * frames));
    uint32_t noise = 12345;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * kPi * 220 * 4.0 / std::log(2.0) * (std::exp2(t / 4.0) - 1);
        const double env = 0.55 + 0.35 * std::sin(2 * kPi * 1.3 * t) * std::sin(2 * kPi * 0.4 * t);
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.12;
            const double x = env * (0.3 * std::sin(phase + c * 0.3) + 0.15 * std::sin(2 * phase) +
                                    0.08 * std::sin(3.01 * phase + c)) + n;
            lr[2 * i + c] = static_cast<int16_t>(std::lrint(std::clamp(x, -1.0, 1.0) * 32000));
        }
    }
    return lr;
}

// 16-bit stereo PCM WAVE of frames [from, from + n) of lr.
inline std::string PcmWave(const std::vector<int16_t>& lr, long from, long n, int rate) {
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(36 + 4 * n));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 2);
    Put32(w, static_cast<uint32_t>(rate));
    Put32(w, static_cast<uint32_t>(rate * 4));
    Put16(w, 4);
    Put16(w, 16);
    w += "data";
    Put32(w, static_cast<uint32_t>(4 * n));
    w.append(reinterpret_cast<const char*>(lr.data() + 2 * from), static_cast<size_t>(4 * n));
    return w;
}

inline std::vector<int16_t> ToneFrames(double hz, double seconds, int rate) {
    const long n = std::lround(seconds * rate);
    std::vector<int16_t> lr(static_cast<size_t>(2 * n));
    for (long i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            lr[2 * i + c] = static_cast<int16_t>(std::lrint(0.4 * 32767 * std::sin(2 * kPi * hz * i / rate + c)));
    return lr;
}

// Pearson correlation of both channels of a (from a0) and b (from b0), n frames.
inline double Correlation(const std::vector<int16_t>& a, long a0, const std::vector<int16_t>& b, long b0, long n) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    long k = 0;
    for (long i = 0; i < 2 * n; ++i) {
        const long ia = 2 * a0 + i, ib = 2 * b0 + i;
        if (ia < 0 || ib < 0 || ia >= static_cast<long>(a.size()) || ib >= static_cast<long>(b.size())) continue;
        const double x = a[ia], y = b[ib];
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y, ++k;
    }
    if (k < n) return 0;
    const double va = saa - sa * sa / k, vb = sbb - sb * sb / k;
    return va > 0 && vb > 0 ? (sab - sa * sb / k) / std::sqrt(va * vb) : 0;
}

// The shift g in [-range, range] for which rec[at + g + i] best matches
// ref[refAt + i] over n frames; its correlation into *corr.
inline long BestShift(const std::vector<int16_t>& rec, long at, const std::vector<int16_t>& ref, long refAt, long n,
               long range, double* corr) {
    long best = 0;
    double bestC = -2;
    for (long g = -range; g <= range; ++g) {
        const double c = Correlation(rec, at + g, ref, refAt, n);
        if (c > bestC) bestC = c, best = g;
    }
    *corr = bestC;
    return best;
}

// Where ref's first frame lies in rec: the first clearly sounding frame,
// refined by correlation.
inline long FindStart(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref) {
    long first = 0;
    while (2 * first < static_cast<long>(rec.size()) && std::abs(rec[2 * first]) < 200) ++first;
    double c = 0;
    return first + BestShift(rec, first, ref, 0, 4096, 400, &c);
}

// The halves of `piece` (cut at frame `cut`) as heard in `rec`: where the
// first starts; how many frames its end and the second half's start are
// off from where they belong by that start (positive: late), searched
// within +-range, each with the correlation found there. The join itself is
// off by shift - firstEndShift.
struct JoinMeasure {
    long start = 0;
    long firstEndShift = 0;  // the first half's last 8192 frames
    double firstCorr = 0;
    long shift = 0;          // the second half's first 8192 frames
    double corr = 0;
};

inline JoinMeasure MeasureJoin(const std::vector<int16_t>& rec, const std::vector<int16_t>& piece, long cut,
                               long range) {
    JoinMeasure m;
    m.start = FindStart(rec, piece);
    m.firstEndShift = BestShift(rec, m.start + cut - 8192, piece, cut - 8192, 8192, range, &m.firstCorr);
    m.shift = BestShift(rec, m.start + cut, piece, cut, 8192, range, &m.corr);
    return m;
}

}  // namespace quorvex::join
