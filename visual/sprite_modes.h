// Group 2: sprite effects (ViewType 20-24).
#pragma once

#include <array>
#include <cstdint>

#include "visual/vis_context.h"

namespace quorvex::visual {

struct SpriteState {
    int32_t FireStage = 0;
    int32_t FireSignal = 0;
    int32_t FireX = 0;
    std::array<int32_t, 32> FireDX{};
    std::array<int32_t, 32> FireDY{};
};

void DrawSprites(DrawContext& ctx, SpriteState& st, int variant);

}  // namespace quorvex::visual
