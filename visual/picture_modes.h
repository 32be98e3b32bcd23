// Group 5: picture modes and the slot machine (ViewType 50-53).
#pragma once

#include <array>
#include <cstdint>

#include "visual/vis_context.h"

namespace quorvex::visual {

struct PictureState {
    int32_t DanceTick = 0;
    int32_t DanceFrameL = 0;
    int32_t DanceFrameR = 0;
    // 0 round tick, 1-3 reels, 4 luck mode, 5 unused, 6 reach tick
    std::array<int32_t, 7> SlotState{};
};

void DrawPictureModes(DrawContext& ctx, PictureState& st, int variant);

}  // namespace quorvex::visual
