#include "analyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

Analyzer::Analyzer() : ring_(new std::atomic<int16_t>[2 * kRing]) {
    for (int64_t i = 0; i < 2 * kRing; ++i) ring_[i].store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(FftwPlanMutex());
    in_ = fftwf_alloc_real(kFft);
    out_ = fftwf_alloc_complex(kFft / 2 + 1);
    plan_ = fftwf_plan_dft_r2c_1d(kFft, in_, static_cast<fftwf_complex*>(out_), FFTW_ESTIMATE);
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
}

Analyzer::~Analyzer() {
    std::lock_guard<std::mutex> lock(FftwPlanMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(in_);
    fftwf_free(out_);
}

void Analyzer::start(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    // Old frames keep their numbers; the engine numbers output frames on.
}

void Analyzer::push(const int16_t* lr, long frames, int64_t first) {
    for (long i = 0; i < frames; ++i) {
        int64_t slot = ((first + i) & (kRing - 1)) * 2;
        ring_[slot].store(lr[2 * i], std::memory_order_relaxed);
        ring_[slot + 1].store(lr[2 * i + 1], std::memory_order_relaxed);
    }
    written_.store(first + frames, std::memory_order_release);
}

bool Analyzer::fetch(int64_t end, int64_t count, int16_t* lr) const {
    int64_t w = written_.load(std::memory_order_acquire);
    end = std::min(end, w);
    // Frames well inside the ring only: the writer works up to 1/4 ring ahead.
    if (end <= 0 || w - (end - count) > kRing * 3 / 4) {
        std::memset(lr, 0, static_cast<size_t>(count) * 2 * sizeof(int16_t));
        return false;
    }
    for (int64_t i = 0; i < count; ++i) {
        int64_t f = end - count + i;
        if (f < 0) {
            lr[2 * i] = lr[2 * i + 1] = 0;
            continue;
        }
        int64_t slot = (f & (kRing - 1)) * 2;
        lr[2 * i] = ring_[slot].load(std::memory_order_relaxed);
        lr[2 * i + 1] = ring_[slot + 1].load(std::memory_order_relaxed);
    }
    return true;
}

bool Analyzer::wave(int64_t audibleEnd, int32_t* left, int32_t* right) const {
    int16_t lr[2 * kPoints];
    bool ok = fetch(audibleEnd, kPoints, lr);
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

bool Analyzer::spectrum(int64_t audibleEnd, int window, int32_t* left, int32_t* right) {
    if (!fetch(audibleEnd, kFft, scratch_)) {
        std::memset(left, 0, kPoints * sizeof(int32_t));
        std::memset(right, 0, kPoints * sizeof(int32_t));
        return false;
    }
    if (edgesRate_ != rate_) bandEdges(rate_);
    window = std::clamp(window, 0, 3);
    const float* win = windows_[window];
    // Power of a full-scale sine after this window: (N * sum(w^2)) / 4 per
    // one-sided bin total; bands are measured against that.
    const double ref = kFft * windowPower_[window] / 4.0 * 32768.0 * 32768.0;
    auto* out = static_cast<fftwf_complex*>(out_);
    for (int ch = 0; ch < 2; ++ch) {
        int32_t* dst = ch == 0 ? left : right;
        for (int i = 0; i < kFft; ++i) in_[i] = scratch_[2 * i + ch] * win[i];
        fftwf_execute(static_cast<fftwf_plan>(plan_));
        for (int b = 0; b < kPoints; ++b) {
            int a = edges_[b], z = std::max(edges_[b + 1], a + 1);
            double p = 0;
            for (int k = a; k < z && k <= kFft / 2; ++k) p += out[k][0] * out[k][0] + out[k][1] * out[k][1];
            // Narrow low bands share a bin: give each the bin's power.
            double db = p > 0 ? 10.0 * std::log10(p / ref) : -200.0;
            double v = (db + 72.0) * (100.0 / 60.0);
            dst[b] = static_cast<int32_t>(std::clamp(std::lrint(v), 0L, 100L));
        }
    }
    return true;
}

}  // namespace vbmp3::engine
