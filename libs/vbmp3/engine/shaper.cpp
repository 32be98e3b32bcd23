#include "shaper.h"

#include <soundtouch/SoundTouch.h>
#include <soxr.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace vbmp3::engine {

const double kEqCentreHz[kEqBands] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};

namespace {
constexpr long kTail = 256;        // output held back for click-free switching
constexpr long kEqFade = 1024;     // equaliser cross-fade
constexpr double kCeiling = 0.966; // limiter ceiling, -0.3 dBFS
constexpr double kPi = 3.14159265358979323846;

// Bandwidth of each band in octaves: the mean distance to its neighbours.
double BandOctaves(int k) {
    auto dist = [](int a, int b) { return std::log2(kEqCentreHz[b] / kEqCentreHz[a]); };
    if (k == 0) return dist(0, 1);
    if (k == kEqBands - 1) return dist(k - 1, k);
    return 0.5 * (dist(k - 1, k) + dist(k, k + 1));
}

inline int16_t ToS16(float x) {
    long v = std::lrint(x * 32768.0f);
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}
}  // namespace

bool ShapeConfig::eqActive() const {
    if (!eqOn) return false;
    return std::any_of(eq.begin(), eq.end(), [](int g) { return g != 0; });
}

// ---------------- Equalizer ----------------

void Equalizer::setup(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    on_ = false;
    fade_ = 0;
    cur_ = design({});
    prev_ = cur_;
}

Equalizer::Chain Equalizer::design(const std::array<double, kEqBands>& target) const {
    Chain c;
    c.f.resize(kEqBands);
    std::array<bool, kEqBands> use{};
    for (int k = 0; k < kEqBands; ++k) use[k] = kEqCentreHz[k] < 0.45 * rate_ && target[k] != 0;
    bool any = std::any_of(use.begin(), use.end(), [](bool b) { return b; });
    if (!any) return c;  // identity
    // Bands set to 0 dB still take part (as flat filters they are identity),
    // neighbours' skirts are corrected at their centres too.
    for (int k = 0; k < kEqBands; ++k) use[k] = kEqCentreHz[k] < 0.45 * rate_;
    std::array<double, kEqBands> g = target;
    auto build = [&](const std::array<double, kEqBands>& gains) {
        for (int k = 0; k < kEqBands; ++k) {
            Biquad& b = c.f[k];
            b = Biquad{};
            if (!use[k] || gains[k] == 0) continue;
            double A = std::pow(10.0, gains[k] / 40.0);
            double w0 = 2 * kPi * kEqCentreHz[k] / rate_;
            double bw = BandOctaves(k);
            double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * bw * w0 / std::sin(w0));
            double cw = std::cos(w0);
            double a0 = 1 + alpha / A;
            b.b0 = (1 + alpha * A) / a0;
            b.b1 = -2 * cw / a0;
            b.b2 = (1 - alpha * A) / a0;
            b.a1 = -2 * cw / a0;
            b.a2 = (1 - alpha / A) / a0;
        }
    };
    for (int it = 0; it < 200; ++it) {
        build(g);
        double worst = 0;
        for (int k = 0; k < kEqBands; ++k) {
            if (!use[k]) continue;
            double err = target[k] - chainDb(c, kEqCentreHz[k], rate_);
            worst = std::max(worst, std::abs(err));
            g[k] = std::clamp(g[k] + 0.8 * err, -30.0, 30.0);
        }
        if (worst < 0.05) break;
    }
    build(g);
    return c;
}

double Equalizer::chainDb(const Chain& c, double hz, int rate) {
    double w = 2 * kPi * hz / rate;
    std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    double db = 0;
    for (const Biquad& b : c.f) {
        std::complex<double> h = (b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2);
        db += 20 * std::log10(std::max(std::abs(h), 1e-12));
    }
    return db;
}

double Equalizer::responseDb(double hz) const { return chainDb(cur_, hz, rate_); }

void Equalizer::setGains(const std::array<double, kEqBands>& db, bool on) {
    Chain next = design(on ? db : std::array<double, kEqBands>{});
    for (int k = 0; k < kEqBands; ++k) {
        for (int ch = 0; ch < 2; ++ch) {
            next.f[k].z1[ch] = cur_.f[k].z1[ch];
            next.f[k].z2[ch] = cur_.f[k].z2[ch];
        }
    }
    bool wasIdentity = identity();
    prev_ = cur_;
    cur_ = next;
    on_ = on;
    fade_ = wasIdentity && !on ? 0 : kEqFade;
}

void Equalizer::reset() {
    for (Chain* c : {&cur_, &prev_})
        for (Biquad& b : c->f) b.z1[0] = b.z1[1] = b.z2[0] = b.z2[1] = 0;
    fade_ = 0;
}

namespace {

// One biquad on a stereo frame held as a pair of doubles (left, right): the
// same operations in the same order as the scalar form
//   y = b0 x + z1;  z1 = b1 x - a1 y + z2;  z2 = b2 x - a2 y
// so the output is bit for bit that of filtering each channel alone. The
// output is rounded to float, as it is between filters of the chain.
struct PairBiquad {
    __m128d b0, b1, b2, a1, a2, z1, z2;
    __m128d step(__m128d x) {
        __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), z1);
        z1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), z2);
        z2 = _mm_sub_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
        return _mm_cvtps_pd(_mm_cvtpd_ps(y));
    }
};

inline __m128d LoadFrame(const float* lr) {
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(lr))));
}
inline void StoreFrame(float* lr, __m128d v) { _mm_store_sd(reinterpret_cast<double*>(lr), _mm_castps_pd(_mm_cvtpd_ps(v))); }

}  // namespace

void Equalizer::runChain(Chain& c, float* lr, long frames) {
    // The filters that do something, two per pass over the block: both
    // channels and both filters' recurrences run side by side.
    Biquad* active[kEqBands];
    int n = 0;
    for (Biquad& b : c.f) {
        if (b.b0 == 1 && b.b1 == 0 && b.b2 == 0 && b.a1 == 0 && b.a2 == 0) continue;
        if (n < kEqBands) active[n++] = &b;
    }
    auto load = [](const Biquad& b) {
        return PairBiquad{_mm_set1_pd(b.b0), _mm_set1_pd(b.b1), _mm_set1_pd(b.b2), _mm_set1_pd(b.a1),
                          _mm_set1_pd(b.a2), _mm_loadu_pd(b.z1), _mm_loadu_pd(b.z2)};
    };
    auto keep = [](const PairBiquad& q, Biquad& b) {
        _mm_storeu_pd(b.z1, q.z1);
        _mm_storeu_pd(b.z2, q.z2);
    };
    int k = 0;
    for (; k + 1 < n; k += 2) {
        PairBiquad p = load(*active[k]), q = load(*active[k + 1]);
        for (long i = 0; i < frames; ++i) StoreFrame(lr + 2 * i, q.step(p.step(LoadFrame(lr + 2 * i))));
        keep(p, *active[k]);
        keep(q, *active[k + 1]);
    }
    if (k < n) {
        PairBiquad p = load(*active[k]);
        for (long i = 0; i < frames; ++i) StoreFrame(lr + 2 * i, p.step(LoadFrame(lr + 2 * i)));
        keep(p, *active[k]);
    }
}

void Equalizer::process(float* lr, long frames) {
    if (identity()) return;
    if (fade_ <= 0) {
        runChain(cur_, lr, frames);
        return;
    }
    scratch_.assign(lr, lr + 2 * frames);
    runChain(prev_, scratch_.data(), frames);
    runChain(cur_, lr, frames);
    for (long i = 0; i < frames; ++i) {
        float t = fade_ > 0 ? 1.0f - static_cast<float>(fade_) / kEqFade : 1.0f;
        lr[2 * i] = scratch_[2 * i] + t * (lr[2 * i] - scratch_[2 * i]);
        lr[2 * i + 1] = scratch_[2 * i + 1] + t * (lr[2 * i + 1] - scratch_[2 * i + 1]);
        if (fade_ > 0) --fade_;
    }
}

// ---------------- Shaper ----------------

struct Shaper::Impl {
    std::unique_ptr<soundtouch::SoundTouch> st;
    soxr_t sx = nullptr;
    bool stretchOn = false;
    std::vector<float> f, g, h;
    std::vector<int16_t> tail;
    long fadeIn = 0;
    double limGain = 1.0, limRelease = 0.0;
    double gain = 1.0, gainFrom = 1.0;
    long gainRamp = 0;  // frames left of a gain change
    bool gainFresh = true;  // no gain set since setup(): the first holds at once
    double trackIn = 0, segStart = 0, segOut = 0, segSpeed = 1;
    ~Impl() {
        if (sx) soxr_delete(sx);
    }
};

Shaper::Shaper() : d_(std::make_unique<Impl>()) {}
Shaper::~Shaper() = default;

void Shaper::setup(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    eq_.setup(rate_);
    d_->limRelease = 1.0 - std::exp(-1.0 / (0.08 * rate_));
    d_->stretchOn = false;
    d_->st.reset();
    if (d_->sx) soxr_delete(d_->sx);
    d_->sx = nullptr;
    cfg_ = ShapeConfig{};
    d_->gain = d_->gainFrom = 1.0;
    d_->gainFresh = true;
    reset(0);
}

void Shaper::setGain(double gain) {
    Impl& d = *d_;
    if (gain == d.gain) d.gainFresh = false;
    if (!(gain > 0) || gain == d.gain) return;
    if (d.gainFresh) {
        d.gainFresh = false;
        d.gain = d.gainFrom = gain;
        d.gainRamp = 0;
        return;
    }
    // From wherever a ramp under way has got to.
    d.gainFrom = d.gainRamp > 0 ? d.gainFrom + (d.gain - d.gainFrom) * (1.0 - static_cast<double>(d.gainRamp) / kTail)
                                : d.gain;
    d.gain = gain;
    d.gainRamp = kTail;
}

static std::array<double, kEqBands> GainsDb(const ShapeConfig& c) {
    std::array<double, kEqBands> db{};
    for (int k = 0; k < kEqBands; ++k) db[k] = std::clamp(c.eq[k], -120, 120) / 10.0;
    return db;
}

void Shaper::startStretch() {
    Impl& d = *d_;
    d.stretchOn = true;
    if (cfg_.step != 1) {
        d.st = std::make_unique<soundtouch::SoundTouch>();
        d.st->setSampleRate(static_cast<unsigned>(rate_));
        d.st->setChannels(2);
        d.st->setTempo(cfg_.step);
    }
    if (cfg_.pitch != 100) {
        soxr_error_t err = nullptr;
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, SOXR_VR);
        d.sx = soxr_create(5.0, 1.0, 2, &err, nullptr, &q, nullptr);
        if (err) d.sx = nullptr;
        if (d.sx) soxr_set_io_ratio(d.sx, cfg_.pitch / 100.0, 0);
    }
    d.fadeIn = kTail;
}

// Fades the held tail out and emits it; the stretch stages are dropped.
void Shaper::endStretch(std::vector<int16_t>& out) {
    Impl& d = *d_;
    long n = static_cast<long>(d.tail.size() / 2);
    for (long i = 0; i < n; ++i) {
        float gain = static_cast<float>(n - i) / static_cast<float>(n + 1);
        d.tail[2 * i] = static_cast<int16_t>(std::lrint(d.tail[2 * i] * gain));
        d.tail[2 * i + 1] = static_cast<int16_t>(std::lrint(d.tail[2 * i + 1] * gain));
    }
    out.insert(out.end(), d.tail.begin(), d.tail.end());
    d.segOut += n;
    d.tail.clear();
    d.st.reset();
    if (d.sx) soxr_delete(d.sx);
    d.sx = nullptr;
    d.stretchOn = false;
}

void Shaper::configure(const ShapeConfig& next) {
    ShapeConfig old = cfg_;
    if (next == old) return;
    Impl& d = *d_;
    if (next.eqOn != old.eqOn || next.eq != old.eq) eq_.setGains(GainsDb(next), next.eqActive());
    double here = trackEnd();
    bool structure = (next.pitch != 100) != (old.pitch != 100) || (next.step != 1) != (old.step != 1);
    cfg_ = next;
    if (structure) {
        pendingSwitch_ = true;  // done in the next process() call, which has an output
    } else if (d.stretchOn) {
        if (d.st) d.st->setTempo(next.step);
        if (d.sx) soxr_set_io_ratio(d.sx, next.pitch / 100.0, static_cast<size_t>(rate_ / 50));
    }
    if (next.speed() != old.speed() && !structure) {
        d.segStart = here;
        d.segOut = -static_cast<double>(d.tail.size() / 2);
        d.segSpeed = next.speed();
    }
}

void Shaper::reset(int64_t trackFrame) {
    Impl& d = *d_;
    eq_.reset();
    d.tail.clear();
    d.fadeIn = 0;
    d.limGain = 1.0;
    d.gainRamp = 0;
    d.gainFrom = d.gain;
    d.st.reset();
    if (d.sx) soxr_delete(d.sx);
    d.sx = nullptr;
    d.stretchOn = false;
    pendingSwitch_ = false;
    if (cfg_.stretching()) startStretch();
    d.fadeIn = 0;
    d.trackIn = d.segStart = static_cast<double>(trackFrame);
    d.segOut = 0;
    d.segSpeed = cfg_.speed();
}

bool Shaper::passing() const {
    const Impl& d = *d_;
    return !pendingSwitch_ && !d.stretchOn && eq_.identity() && d.fadeIn == 0 && d.limGain >= 1.0 &&
           d.gain == 1.0 && d.gainRamp == 0;
}

long Shaper::held() const { return static_cast<long>(d_->tail.size() / 2); }

double Shaper::trackEnd() const {
    const Impl& d = *d_;
    return std::min(d.segStart + d.segOut * d.segSpeed, d.trackIn);
}

void Shaper::shiftTrack(double by) {
    d_->trackIn += by;
    d_->segStart += by;
}

void Shaper::stretchStage(std::vector<float>& f, bool final) {
    Impl& d = *d_;
    if (d.st) {
        if (!f.empty()) d.st->putSamples(f.data(), static_cast<unsigned>(f.size() / 2));
        if (final) d.st->flush();
        d.g.clear();
        float tmp[2 * 2048];
        unsigned got;
        while ((got = d.st->receiveSamples(tmp, 2048)) > 0) d.g.insert(d.g.end(), tmp, tmp + 2 * got);
        f.swap(d.g);
    }
    if (d.sx) {
        size_t inFrames = f.size() / 2;
        size_t done = 0;
        d.h.clear();
        float tmp[2 * 4096];
        for (int guard = 0; guard < 100000; ++guard) {
            size_t idone = 0, odone = 0;
            bool ending = final && done >= inFrames;
            if (ending) soxr_process(d.sx, nullptr, 0, nullptr, tmp, 4096, &odone);
            else soxr_process(d.sx, f.data() + 2 * done, inFrames - done, &idone, tmp, 4096, &odone);
            done += idone;
            d.h.insert(d.h.end(), tmp, tmp + 2 * odone);
            if (done < inFrames) continue;
            if (!final && odone < 4096) break;
            if (ending && odone == 0) break;
        }
        f.swap(d.h);
    }
}

void Shaper::emit(std::vector<float>& f) {
    Impl& d = *d_;
    long n = static_cast<long>(f.size() / 2);
    const double release = cfg_.neutral() && d.gain == 1.0 ? 0.99 : 1.0 - 1e-9;
    // limiter
    for (long i = 0; i < n; ++i) {
        double peak = std::max(std::abs(f[2 * i]), std::abs(f[2 * i + 1]));
        if (peak * d.limGain > kCeiling) d.limGain = kCeiling / peak;
        float gain = static_cast<float>(d.limGain);
        if (d.fadeIn > 0) {
            gain *= 1.0f - static_cast<float>(d.fadeIn) / (kTail + 1);
            --d.fadeIn;
        }
        d.tail.push_back(ToS16(f[2 * i] * gain));
        d.tail.push_back(ToS16(f[2 * i + 1] * gain));
        d.limGain += (1.0 - d.limGain) * d.limRelease;
        // Released: the rounding would otherwise keep it a hair below 1 for
        // good. With the shaping off, the last 0.1 dB (inaudible) is skipped,
        // so the samples pass through untouched again sooner.
        if (d.limGain > release) d.limGain = 1.0;
    }
}

void Shaper::process(const int16_t* in, long frames, std::vector<int16_t>& out) {
    Impl& d = *d_;
    if (pendingSwitch_) {
        // Resampler or time stretcher in or out: fade the held tail out, then
        // fade the new path in.
        pendingSwitch_ = false;
        endStretch(out);
        if (cfg_.stretching()) startStretch();
        else d.fadeIn = kTail;
        d.segStart = d.trackIn;
        d.segOut = 0;
        d.segSpeed = cfg_.speed();
    }
    d.trackIn += frames;
    const size_t keep = 2 * kTail;
    if (passing()) {
        // Passing through: what leaves comes straight from the held tail and
        // the input, without going through the tail first.
        const size_t total = d.tail.size() + static_cast<size_t>(2 * frames);
        if (total <= keep) {
            d.tail.insert(d.tail.end(), in, in + 2 * frames);
            return;
        }
        const size_t give = total - keep;
        const size_t fromTail = std::min(give, d.tail.size());
        const size_t fromIn = give - fromTail;
        out.insert(out.end(), d.tail.begin(), d.tail.begin() + static_cast<long>(fromTail));
        out.insert(out.end(), in, in + fromIn);
        d.tail.erase(d.tail.begin(), d.tail.begin() + static_cast<long>(fromTail));
        d.tail.insert(d.tail.end(), in + fromIn, in + 2 * frames);
        d.segOut += static_cast<double>(give / 2);
        return;
    }
    d.f.resize(static_cast<size_t>(2 * frames));
    for (long i = 0; i < frames; ++i) {
        double g = d.gain;
        if (d.gainRamp > 0) {
            g = d.gainFrom + (d.gain - d.gainFrom) * (1.0 - static_cast<double>(d.gainRamp) / kTail);
            --d.gainRamp;
        }
        const float s = static_cast<float>(g / 32768.0);
        d.f[2 * i] = in[2 * i] * s;
        d.f[2 * i + 1] = in[2 * i + 1] * s;
    }
    eq_.process(d.f.data(), frames);
    if (d.stretchOn) stretchStage(d.f, false);
    emit(d.f);
    if (d.tail.size() > keep) {
        size_t give = d.tail.size() - keep;
        out.insert(out.end(), d.tail.begin(), d.tail.begin() + static_cast<long>(give));
        d.tail.erase(d.tail.begin(), d.tail.begin() + static_cast<long>(give));
        d.segOut += static_cast<double>(give / 2);
    }
}

void Shaper::flush(std::vector<int16_t>& out) {
    Impl& d = *d_;
    if (d.stretchOn) {
        d.f.clear();
        stretchStage(d.f, true);
        emit(d.f);
    }
    // Never run past the input's end in track time.
    double room = (d.trackIn - d.segStart) / d.segSpeed - d.segOut;
    long give = static_cast<long>(d.tail.size() / 2);
    if (room < give) give = std::max<long>(0, static_cast<long>(std::ceil(room)));
    out.insert(out.end(), d.tail.begin(), d.tail.begin() + 2 * give);
    d.segOut += give;
    d.tail.clear();
}

}  // namespace vbmp3::engine
