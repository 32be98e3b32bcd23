// Numeric words of the drawing formulas: round (nearest, ties to even),
// div (truncating), floor, and the drawing constants.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace quorvex::visual {

// round: nearest integer, ties to even; saturates at the 32-bit range.
inline int32_t Round(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);  // default mode: to nearest, ties to even
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// floor, saturating like Round.
inline int32_t Floor(double v) { return Round(std::floor(v)); }

// div: integer division truncating toward zero.
inline int32_t Div(int64_t a, int64_t b) { return static_cast<int32_t>(a / b); }

inline int32_t Abs(int32_t v) {
    return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                    : std::abs(v);
}

// A held value losing 5 per tick; below 5 it becomes 0.
inline int32_t Decay5(int32_t v) { return v < 5 ? 0 : v - 5; }

}  // namespace quorvex::visual
