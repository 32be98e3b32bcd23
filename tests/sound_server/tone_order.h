// The order of the tones heard in a recording: runs of at least 150 ms of
// one tone (50 ms stretches whose zero-crossing rates agree within 20 Hz).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/vbmp3_engine/fixtures.h"

namespace quorvex::testing {

inline std::vector<double> ToneOrder(const std::vector<int16_t>& heard, int rate) {
    std::vector<double> order;
    double runHz = 0;
    int run = 0;
    const size_t window = static_cast<size_t>(rate / 20);
    for (size_t w = 0; w + window <= heard.size() / 2; w += window) {
        const bool loud = fixtures::Rms(heard, w, window, 0) > 2000;
        const double hz = loud ? fixtures::ZeroCrossHz(heard, w, window, rate) : 0;
        run = std::abs(hz - runHz) < 20 ? run + 1 : 1;
        runHz = hz;
        if (run == 3 && hz > 0 && (order.empty() || std::abs(order.back() - hz) > 20)) {
            order.push_back(hz);
        }
    }
    return order;
}

}  // namespace quorvex::testing
