#include "analyzer.h"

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
    fftwf_free(in_);
    fftwf_free(out_);
}

// On the first spectrum: a process that never shows one never plans.
bool Analyzer::prepareFft() {
    if (plan_) return true;
    std::lock_guard<std::mutex> lock(FftwPlanMutex());
    in_ = fftwf_alloc_real(kFft);
    out_ = fftwf_alloc_complex(kFft / 2 + 1);
    if (in_ && out_) plan_ = fftwf_plan_dft_r2c_1d(kFft, in_, static_cast<fftwf_complex*>(out_), FFTW_ESTIMATE);
    if (!plan_) {
        fftwf_free(in_);
        fftwf_free(out_);
        in_ = nullptr;
        out_ = nullptr;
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

bool Analyzer::spectrum(int64_t audibleEnd, int window, int32_t* left, int32_t* right) {
    if (!prepareFft() || !fetch(audibleEnd, kFft, scratch_, true)) {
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
