// Group 1: level meters (ViewType 10-15). No state of its own.
#pragma once

#include "visual/vis_context.h"

namespace quorvex::visual {

void DrawLevelMeter(DrawContext& ctx, int variant);

// The colour gradients by index along the bar, for variants 0 (A), 1 and
// 2 (B), 3 (C), 4 (D) and 5 (E).
QRgb GradientA(int64_t i);
QRgb GradientB(int64_t i);
QRgb GradientC(int64_t i);
QRgb GradientD(int64_t i);
QRgb GradientE(int64_t i);

}  // namespace quorvex::visual
