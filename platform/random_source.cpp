#include "platform/random_source.h"

#include <chrono>
#include <cmath>

namespace quorvex::platform {

namespace {

double ClampUnit(double v) {
    if (!(v >= 0.0)) return 0.0;  // NaN and negatives
    if (v >= 1.0) return std::nextafter(1.0, 0.0);
    return v;
}

}  // namespace

double RandomSource::Rand() {
    if (!script_.empty()) {
        const double v = script_.front();
        script_.pop_front();
        return v;
    }
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

void RandomSource::Seed(uint64_t seed) { engine_.seed(seed); }

void RandomSource::SeedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Seed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void RandomSource::Script(const std::vector<double>& values) {
    for (double v : values) script_.push_back(ClampUnit(v));
}

RandomSource& ProgramRandom() {
    static RandomSource source;
    return source;
}

}  // namespace quorvex::platform
