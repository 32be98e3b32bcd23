#include "analyzer.h"

#include <emmintrin.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>

namespace vbmp3::engine {

namespace {
std::mutex& FftwPlanMutex() {
    static std::mutex m;  // FFTW's planner is not thread-safe
    return m;
}
constexpr double kPi = 3.14159265358979323846;
double Mel(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }
double Hz(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }
}  // namespace

// The ring comes from calloc: fresh zero pages, nothing written up front.
Analyzer::Analyzer() : ring_(static_cast<int16_t*>(std::calloc(2 * kRing, sizeof(int16_t)))) {
    if (!ring_) throw std::bad_alloc();
}

Analyzer::~Analyzer() {
    if (!plan_) return;
    std::lock_guard<std::mutex> lock(FftwPlanMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    for (int ch = 0; ch < 2; ++ch) {
        fftwf_free(in_[ch]);
        fftwf_free(out_[ch]);
    }
}

// On the first spectrum: a process that never shows one never plans.
bool Analyzer::prepareFft() {
    if (plan_) return true;
    std::lock_guard<std::mutex> lock(FftwPlanMutex());
    bool buffers = true;
    for (int ch = 0; ch < 2; ++ch) {
        in_[ch] = fftwf_alloc_real(kFft);
        out_[ch] = fftwf_alloc_complex(kFft / 2 + 1);
        buffers = buffers && in_[ch] && out_[ch];
    }
    // One plan for both channels: fftwf_alloc_* aligns every buffer alike.
    if (buffers)
        plan_ = fftwf_plan_dft_r2c_1d(kFft, in_[0], static_cast<fftwf_complex*>(out_[0]), FFTW_ESTIMATE);
    if (!plan_) {
        for (int ch = 0; ch < 2; ++ch) {
            fftwf_free(in_[ch]);
            fftwf_free(out_[ch]);
            in_[ch] = nullptr;
            out_[ch] = nullptr;
        }
        return false;
    }
    for (int w = 0; w < 4; ++w) {
        double power = 0;
        for (int i = 0; i < kFft; ++i) {
            double x = 2 * kPi * i / (kFft - 1);
            double v = 1.0;
            if (w == 1) v = 0.5 - 0.5 * std::cos(x);
            if (w == 2) v = 0.54 - 0.46 * std::cos(x);
            if (w == 3) v = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
            windows_[w][i] = static_cast<float>(v);
            power += v * v;
        }
        windowPower_[w] = power;
    }
    levelThresholds();
    return true;
}

void Analyzer::start(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    // Old frames keep their numbers; the engine numbers output frames on.
}

void Analyzer::store(const int16_t* lr, long frames, int64_t first) {
    int64_t slot = first & (kRing - 1);
    long head = static_cast<long>(std::min<int64_t>(frames, kRing - slot));
    std::memcpy(&ring_[2 * slot], lr, static_cast<size_t>(head) * 2 * sizeof(int16_t));
    if (head < frames) std::memcpy(&ring_[0], lr + 2 * head, static_cast<size_t>(frames - head) * 2 * sizeof(int16_t));
}

void Analyzer::push(const int16_t* lr, long frames, int64_t first) {
    // Output frames taken back from the device are written again: a reader
    // sees written_ go back before any of them changes.
    if (first < written_.load(std::memory_order_relaxed)) written_.store(first, std::memory_order_seq_cst);
    // Chunks of at most a quarter ring: a reader copies frames less than
    // three quarters behind written_, so a chunk the writer started before
    // seeing the reader's claim never reaches the claimed slots.
    constexpr long kChunk = static_cast<long>(kRing / 4);
    while (frames > 0) {
        long n = std::min(frames, kChunk);
        int64_t c = claim_.load(std::memory_order_seq_cst);
        bool clash = false;
        if (c != kNone) {
            int64_t d = (first - c) & (kRing - 1);  // where this chunk starts, seen from the claim
            clash = d < kFft || d + n > kRing;
        }
        if (clash) {
            lostEnd_.store(first + n, std::memory_order_relaxed);
        } else {
            store(lr, n, first);
        }
        written_.store(first + n, std::memory_order_seq_cst);
        lr += 2 * n;
        first += n;
        frames -= n;
    }
}

bool Analyzer::fetch(int64_t end, int64_t count, int16_t* lr, bool claimed) const {
    int64_t w = written_.load(std::memory_order_acquire);
    int64_t start = 0;
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        end = std::min(end, w);
        start = end - count;
        if (end <= 0) break;
        if (!claimed) {
            ok = true;
            break;
        }
        // Claim, then look at written_ again (both sequentially consistent,
        // against the writer's load of the claim and store of written_): a
        // writer that missed the claim writes frames from this second look
        // on, a chunk at most, none of them in the claimed slots. Frames
        // taken back meanwhile: claim again below the new end.
        claim_.store(start, std::memory_order_seq_cst);
        int64_t again = written_.load(std::memory_order_seq_cst);
        ok = again >= end;
        w = again;
    }
    // Frames well inside the ring only, none of them left out.
    ok = ok && w - start <= kRing * 3 / 4 && start >= lostEnd_.load(std::memory_order_relaxed);
    if (ok) {
        int64_t f = start;
        int16_t* dst = lr;
        if (f < 0) {
            std::memset(dst, 0, static_cast<size_t>(-f) * 2 * sizeof(int16_t));
            dst += 2 * -f;
            f = 0;
        }
        while (f < end) {
            int64_t slot = f & (kRing - 1);
            int64_t n = std::min(end - f, kRing - slot);
            std::memcpy(dst, &ring_[2 * slot], static_cast<size_t>(n) * 2 * sizeof(int16_t));
            dst += 2 * n;
            f += n;
        }
    } else {
        std::memset(lr, 0, static_cast<size_t>(count) * 2 * sizeof(int16_t));
    }
    if (claimed) claim_.store(kNone, std::memory_order_release);
    return ok;
}

bool Analyzer::wave(int64_t audibleEnd, int32_t* left, int32_t* right) const {
    int16_t lr[2 * kPoints];
    bool ok = fetch(audibleEnd, kPoints, lr, true);
    for (int i = 0; i < kPoints; ++i) {
        left[i] = static_cast<int32_t>(std::lrint(lr[2 * i] * 100.0 / 32768.0));
        right[i] = static_cast<int32_t>(std::lrint(lr[2 * i + 1] * 100.0 / 32768.0));
    }
    return ok;
}

void Analyzer::bandEdges(int rate) {
    edgesRate_ = rate;
    double lo = Mel(30.0), hi = Mel(std::min(16000.0, rate / 2.0));
    double binHz = static_cast<double>(rate) / kFft;
    for (int b = 0; b <= kPoints; ++b) {
        double hz = Hz(lo + (hi - lo) * b / kPoints);
        edges_[b] = std::clamp(static_cast<int>(std::lrint(hz / binHz)), 1, kFft / 2);
    }
}

// The mapping of `level` is monotonic in the power: the powers at which
// each value begins, so that a band needs a comparison or two instead of a
// logarithm. Value k covers [from[k], from[k + 1]); from[0] = 0 and
// from[101] = infinity stop the searches.
void Analyzer::levelThresholds() {
    constexpr double kNear = 1e-9;  // far above the logarithm's rounding error
    for (int w = 0; w < 4; ++w) {
        Thresholds& t = thresholds_[w];
        t.ref = kFft * windowPower_[w] / 4.0 * 32768.0 * 32768.0;
        t.from[0] = 0;
        t.from[101] = HUGE_VAL;
        for (int k = 1; k <= 100; ++k) t.from[k] = t.ref * std::pow(10.0, ((k - 0.5) * 0.6 - 72.0) / 10.0);
        for (int k = 0; k <= 101; ++k) {
            t.above[k] = t.from[k] * (1 + kNear);
            t.below[k] = t.from[k] * (1 - kNear);
        }
        t.log2From1 = std::log2(t.from[1]);
    }
}

int32_t Analyzer::level(double p, int window) const {
    const Thresholds& t = thresholds_[window];
    auto exact = [&] {
        double db = p > 0 ? 10.0 * std::log10(p / t.ref) : -200.0;
        double v = (db + 72.0) * (100.0 / 60.0);
        return static_cast<int32_t>(std::clamp(std::lrint(v), 0L, 100L));
    };
    if (!(p > 0) || p == HUGE_VAL) return exact();
    // Values lie 0.06 log10 units apart. A first guess from the exponent and
    // a parabola for the mantissa's log2 (off by under 0.008, a twentieth
    // of a value), then the thresholds decide.
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    const double m = static_cast<double>(bits & ((uint64_t{1} << 52) - 1)) * 0x1p-52;
    const double log2p = static_cast<double>(static_cast<int>(bits >> 52) - 1023) + m + 0.347 * m * (1 - m);
    constexpr double kStepLog2 = 0.06 * 3.321928094887362;  // log2(10) x 0.06
    int k = static_cast<int>(std::clamp((log2p - t.log2From1) / kStepLog2 + 1.0, 0.0, 100.0));
    while (p >= t.from[k + 1]) ++k;
    while (p < t.from[k]) --k;
    // Right at a threshold the rounding of the logarithm decides.
    if (p < t.above[k] || p > t.below[k + 1]) return exact();
    return k;
}

bool Analyzer::spectrum(int64_t audibleEnd, int window, int32_t* left, int32_t* right) {
    if (!prepareFft() || !fetch(audibleEnd, kFft, scratch_, true)) {
        std::memset(left, 0, kPoints * sizeof(int32_t));
        std::memset(right, 0, kPoints * sizeof(int32_t));
        return false;
    }
    if (edgesRate_ != rate_) bandEdges(rate_);
    window = std::clamp(window, 0, 3);
    const float* win = windows_[window];
    // Both channels apart and windowed, four frames a step.
    for (int i = 0; i < kFft; i += 4) {
        const __m128i lr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch_ + 2 * i));
        const __m128i l = _mm_srai_epi32(_mm_slli_epi32(lr, 16), 16), r = _mm_srai_epi32(lr, 16);
        const __m128 w = _mm_loadu_ps(win + i);
        _mm_store_ps(in_[0] + i, _mm_mul_ps(_mm_cvtepi32_ps(l), w));
        _mm_store_ps(in_[1] + i, _mm_mul_ps(_mm_cvtepi32_ps(r), w));
    }
    for (int ch = 0; ch < 2; ++ch) {
        fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), in_[ch], static_cast<fftwf_complex*>(out_[ch]));
    }
    // Bin powers in float (left, right side by side), summed per band in
    // double, in bin order, both channels in one pass.
    const auto* outL = static_cast<const fftwf_complex*>(out_[0]);
    const auto* outR = static_cast<const fftwf_complex*>(out_[1]);
    for (int k = 0; k <= kFft / 2; ++k) {
        binPower_[2 * k] = outL[k][0] * outL[k][0] + outL[k][1] * outL[k][1];
        binPower_[2 * k + 1] = outR[k][0] * outR[k][0] + outR[k][1] * outR[k][1];
    }
    for (int b = 0; b < kPoints; ++b) {
        int a = edges_[b], z = std::min(std::max(edges_[b + 1], a + 1), kFft / 2 + 1);
        __m128d p = _mm_setzero_pd();
        for (int k = a; k < z; ++k)
            p = _mm_add_pd(p, _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(binPower_ + 2 * k)))));
        // Narrow low bands share a bin: give each the bin's power.
        double pr[2];
        _mm_storeu_pd(pr, p);
        left[b] = level(pr[0], window);
        right[b] = level(pr[1], window);
    }
    return true;
}

}  // namespace vbmp3::engine
