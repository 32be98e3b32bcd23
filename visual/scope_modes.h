// Group 0: oscilloscopes (ViewType 0-6).
#pragma once

#include <cstdint>

#include "visual/vis_context.h"

namespace quorvex::visual {

struct ScopeState {
    int32_t SweepPos = 0;
    int32_t SweepY = 0;
    int32_t SweepPhase = 0;
    int32_t NeedlePeakL = 0;
    int32_t NeedlePeakR = 0;
    float SpinAngleR = 0.0f;  // SpinAngleL is shared (SharedState)
};

void DrawScope(DrawContext& ctx, ScopeState& st, int variant);

}  // namespace quorvex::visual
