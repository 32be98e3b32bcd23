// Groups 3 and 4: spectrum bars (ViewType 30-34) and flames (40-42).
#pragma once

#include <array>
#include <cstdint>

#include "visual/vis_context.h"

namespace quorvex::visual {

struct SpectrumState {
    std::array<int32_t, 256> BarPeakL{};
    std::array<int32_t, 256> BarPeakR{};
};

void DrawSpectrumBars(DrawContext& ctx, SpectrumState& st, int variant);
// CometState lives in SharedState.
void DrawSpectrumFlames(DrawContext& ctx, int variant);

// Variant 34's segment colour and the flame colour of j in h.
QRgb LedSegmentColor(int64_t segment);
QRgb FlameColor(int64_t j, int64_t h, int64_t threshold, int64_t greenFactor);

}  // namespace quorvex::visual
