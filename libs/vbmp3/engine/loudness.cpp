// Loudness analysis (EBU R128 through libebur128) for ReplayGain values:
// each file decoded through the engine's own sources, off the engine.
#include <ebur128.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "c_guard.h"
#include "log.h"
#include "source.h"
#include "tags/replay_gain.h"
#include "vbmp3.h"

namespace vbmp3::engine {
namespace {

constexpr double kReference = -18.0;  // LUFS of ReplayGain 2.0
constexpr long kChunk = 4096;

struct StateFree {
    void operator()(ebur128_state* s) const {
        if (s) ebur128_destroy(&s);
    }
};
using State = std::unique_ptr<ebur128_state, StateFree>;

int32_t Load(const int32_t* p) { return p ? __atomic_load_n(p, __ATOMIC_RELAXED) : 0; }
void Store(int32_t* p, int32_t v) {
    if (p) __atomic_store_n(p, v, __ATOMIC_RELAXED);
}

struct Measured {
    State state;
    double loudness = 0;
    double peak = 0;
};

// Decodes the whole file into a new state; false when it does not decode
// (or was cancelled: *cancelled set).
bool Measure(Source& src, const std::function<bool(long)>& step, Measured* m, bool* cancelled) {
    const SourceInfo& si = src.info();
    // Mono files are measured as one channel (the source doubles them).
    const unsigned channels = si.fileChannels == 1 ? 1 : 2;
    m->state.reset(ebur128_init(channels, static_cast<unsigned long>(si.rate),
                                EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM));
    if (!m->state || !src.seek(0)) return false;
    std::vector<int32_t> wide(2 * kChunk);
    std::vector<float> f(2 * kChunk);
    while (true) {
        const long n = src.readWide(wide.data(), kChunk);
        if (n < 0) return false;
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            if (channels == 1) {
                f[i] = static_cast<float>(wide[2 * i] / 2147483648.0);
            } else {
                f[2 * i] = static_cast<float>(wide[2 * i] / 2147483648.0);
                f[2 * i + 1] = static_cast<float>(wide[2 * i + 1] / 2147483648.0);
            }
        }
        if (ebur128_add_frames_float(m->state.get(), f.data(), static_cast<size_t>(n)) != EBUR128_SUCCESS)
            return false;
        if (!step(n)) {
            *cancelled = true;
            return false;
        }
    }
    if (ebur128_loudness_global(m->state.get(), &m->loudness) != EBUR128_SUCCESS) return false;
    for (unsigned c = 0; c < channels; ++c) {
        double p = 0;
        if (ebur128_true_peak(m->state.get(), c, &p) == EBUR128_SUCCESS) m->peak = std::max(m->peak, p);
    }
    return true;
}

int32_t Analyze(const char* const* paths, int32_t count, bool album, ReplayGainInfo* out, int32_t* progress,
                const int32_t* cancel) {
    // Progress goes by file size: a file's share is known before it is opened.
    std::vector<double> share(static_cast<size_t>(count), 1.0);
    double total = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::memset(&out[i], 0, sizeof out[i]);
        struct stat st;
        if (paths[i] && ::stat(paths[i], &st) == 0 && st.st_size > 0) share[static_cast<size_t>(i)] = static_cast<double>(st.st_size);
        total += share[static_cast<size_t>(i)];
    }
    double before = 0, part = 0, frames = 1;  // the files done; the current one's share and length
    int64_t read = 0;
    Store(progress, 0);
    const auto step = [&](long n) {
        read += n;
        const double at = before + part * std::min(1.0, static_cast<double>(read) / frames);
        Store(progress, static_cast<int32_t>(std::min(1000.0, 1000.0 * at / total)));
        return Load(cancel) == 0;
    };
    bool all = true;
    std::vector<Measured> measured(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Container kind = Container::None;
        std::unique_ptr<Source> src;
        if (paths[i] && *paths[i]) src = OpenSource(paths[i], 0, &kind, true);
        part = share[static_cast<size_t>(i)];
        frames = src ? static_cast<double>(std::max<int64_t>(src->info().frames, 1)) : 1.0;
        read = 0;
        bool cancelled = false;
        Measured& m = measured[static_cast<size_t>(i)];
        const bool opened = src != nullptr;
        const bool ok = opened && Measure(*src, step, &m, &cancelled);
        src.reset();  // its decoder's memory goes now
        before += part;
        if (cancelled || Load(cancel)) return -1;
        if (!ok) {
            QLOG_ERROR("vbmp3", "loudness of %s: %s", paths[i] ? paths[i] : "",
                       opened ? "the stream cannot be decoded to its end" : "not a stream this library decodes");
            m.state.reset();
            all = false;
            continue;
        }
        if (!std::isfinite(m.loudness)) {
            m.state.reset();  // silence: no gain
            continue;
        }
        tags::ReplayGain rg;
        rg.trackGain = kReference - m.loudness;
        rg.trackPeak = m.peak;
        out[i].loudness = static_cast<int32_t>(std::lround(m.loudness * 100));
        tags::ToRecord(rg, &out[i]);
    }
    if (album) {
        std::vector<ebur128_state*> states;
        double peak = 0;
        for (Measured& m : measured) {
            if (!m.state) continue;
            states.push_back(m.state.get());
            peak = std::max(peak, m.peak);
        }
        double loudness = 0;
        if (!states.empty() &&
            ebur128_loudness_global_multiple(states.data(), states.size(), &loudness) == EBUR128_SUCCESS &&
            std::isfinite(loudness)) {
            for (int32_t i = 0; i < count; ++i) {
                if (!measured[static_cast<size_t>(i)].state) continue;
                tags::ReplayGain rg = tags::FromRecord(out[i]);
                rg.albumGain = kReference - loudness;
                rg.albumPeak = peak;
                tags::ToRecord(rg, &out[i]);
            }
        }
    }
    Store(progress, 1000);
    return all ? 1 : 0;
}

}  // namespace
}  // namespace vbmp3::engine

extern "C" VBMP3_API int32_t vbmp3_analyzeLoudness(const char* const* paths, int32_t count, int32_t album,
                                                   ReplayGainInfo* out, int32_t* progress, const int32_t* cancel) {
    if (!paths || !out || count <= 0) return 0;
    return vbmp3::Guard(0, [&] {
        return vbmp3::engine::Analyze(paths, count, album != 0, out, progress, cancel);
    });
}
