#include "visual/level_meter_modes.h"

#include <algorithm>
#include <cmath>

#include "visual/vis_math.h"

namespace quorvex::visual {

using platform::Canvas;
using platform::RasterOp;
using platform::Rgb;

QRgb GradientA(int64_t i) {
    int64_t r = 0, g = 0, b = 0;
    if (i >= 16 && i < 32) r = 16 * (i - 16);
    if (i >= 32) r = 256;
    if (i < 16) g = 16 * i;
    if (i >= 16 && i < 32) g = 256;
    if (i >= 32 && i < 40) g = 256 - 32 * (i - 32);
    if (i < 10) b = 256;
    if (i >= 10 && i < 26) b = 256 - 16 * (i - 10);
    return Rgb(r, g, b);
}

QRgb GradientB(int64_t i) {
    int64_t r = 0, g = 0, b = 0;
    if (i >= 40 && i < 72) r = 16 * (i - 40);
    if (i >= 72) r = 256;
    if (i < 32) g = 8 * i;
    if (i >= 32 && i < 64) g = 256;
    if (i >= 64 && i < 80) g = 256 - 16 * (i - 64);
    if (i < 32) b = 256;
    if (i >= 32 && i < 48) b = 256 - 16 * (i - 32);
    return Rgb(r, g, b);
}

QRgb GradientC(int64_t i) {
    int64_t r = 0, g = 0, b = 0;
    if (i >= 12 && i < 20) r = 16 * (i - 12);
    if (i >= 20) r = 256;
    if (i >= 4 && i < 12) g = 32 * (i - 4);
    if (i >= 12 && i < 23) g = 256;
    if (i >= 23 && i <= 30) g = 256 - 32 * (i - 23);
    if (i < 10) b = 256;
    if (i >= 10 && i < 18) b = 256 - 32 * (i - 10);
    return Rgb(r, g, b);
}

QRgb GradientD(int64_t i) {
    int64_t r = 0, g = 0, b = 0;
    if (i >= 36 && i < 68) r = 6 * (i - 36);
    if (i >= 68) r = 200;
    if (i >= 6 && i < 38) g = 6 * (i - 6);
    if (i >= 38 && i < 76) g = 200;
    if (i >= 76 && i < 92) g = Round(200 - 12.5 * (i - 76));
    if (i < 32) b = 200;
    if (i >= 32 && i < 48) b = Round(200 - 12.5 * (i - 32));
    return Rgb(r, g, b);
}

QRgb GradientE(int64_t i) {
    int64_t r = 0, g = 0, b = 0;
    if (i >= 11 && i < 19) r = 32 * (i - 11);
    if (i >= 19) r = 256;
    if (i >= 2 && i < 10) g = 32 * i;
    if (i >= 10 && i < 21) g = 256;
    if (i >= 21 && i < 29) g = 256 - 32 * (i - 21);
    if (i < 8) b = 256;
    if (i >= 8 && i < 16) b = 256 - 32 * (i - 8);
    return Rgb(r, g, b);
}

namespace {

void CopyRow(Canvas& pic, int from, int to_first, int to_last) {
    for (int y = to_first; y <= to_last; ++y) {
        pic.BitBltSelf(0, y, kPictureWidth, 1, 0, from, RasterOp::kSrcCopy);
    }
}

void CopyColumn(Canvas& pic, int from, int to_first, int to_last) {
    for (int x = to_first; x <= to_last; ++x) {
        pic.BitBltSelf(x, 0, 1, kPictureHeight, from, 0, RasterOp::kSrcCopy);
    }
}

// Variant 0: bars growing from the centre column both ways.
void CentreBars(Canvas& pic, int32_t level, int row) {
    const int32_t n = Div(level, 2);
    const int32_t last = std::min(n, 43);  // further pixels fall outside
    for (int32_t i = 0; i <= last; i += 2) {
        pic.SetPixelV(42 + i, row, GradientA(i));
        pic.SetPixelV(42 - i, row, GradientA(i));
    }
    CopyRow(pic, row, row + 1, row + 6);
}

// Variant 1: wedges from the top left and the bottom right.
void Wedges(Canvas& pic, int32_t pl, int32_t pr) {
    if (pl != 0) {
        for (int32_t i = 0; i <= std::min(pl, 86); i += 2) {
            const QRgb color = GradientB(i);
            for (int j = 0; j <= 14; ++j) {
                if (Div(i, 6) - j >= 0) pic.SetPixelV(i, 6 + j, color);
            }
        }
    }
    if (pr != 0) {
        for (int32_t i = 0; i <= std::min(pr, 86); i += 2) {
            const QRgb color = GradientB(i);
            for (int j = 0; j <= 14; ++j) {
                if (Div(i, 6) - j >= 0) pic.SetPixelV(85 - i, 24 - j, color);
            }
        }
    }
}

// Variant 2: bars from the left edge.
void LeftBars(Canvas& pic, int32_t level, int row) {
    for (int32_t i = 0; i <= std::min(level, 86); i += 2) pic.SetPixelV(i, row, GradientB(i));
    CopyRow(pic, row, row + 1, row + 6);
}

// Variant 3: bars rising from the bottom edge, 21 pixels wide.
void VerticalBar(Canvas& pic, int32_t level, int column) {
    const int32_t n = Div(level, 3);
    for (int32_t i = 0; i <= std::min(n, 32); i += 2) {
        pic.SetPixelV(column, 30 - i, GradientC(i));
    }
    CopyColumn(pic, column, column + 1, column + 20);
}

// Variant 4: ring gauges filling from their outer sides.
void RingGauge(DrawContext& ctx, int32_t level, bool left) {
    const double pi = ctx.Pi();
    for (int32_t i = 0; i <= level; ++i) {
        const QRgb color = GradientD(i);
        ctx.shared.SpinAngleL = static_cast<float>(i * 1.8 * pi / 180);
        const float c = static_cast<float>(std::cos(double{ctx.shared.SpinAngleL}));
        const float s = static_cast<float>(std::sin(double{ctx.shared.SpinAngleL}));
        for (int r = 8; r <= 15; ++r) {
            const int32_t x = left ? Round(23 - double{c} * r) : Round(62 + double{c} * r);
            ctx.pic.SetPixelV(x, Round(15 + double{s} * r), color);
            ctx.pic.SetPixelV(x, Round(15 - double{s} * r), color);
        }
    }
}

// Variant 5: the history scrolls outwards; new level columns at 39 and 45.
void ScrollingHistory(Canvas& pic, int32_t pl, int32_t pr) {
    pic.BitBltSelf(0, 0, 37, 30, 3, 0, RasterOp::kSrcCopy);
    pic.BitBltSelf(48, 0, 37, 30, 45, 0, RasterOp::kSrcCopy);
    const int32_t nl = Div(pl, 3), nr = Div(pr, 3);
    for (int i = 0; i <= 29; ++i) {
        pic.SetPixelV(39, 29 - i, i < nl ? GradientE(i) : 0xff000000u);
    }
    for (int i = 0; i <= 29; ++i) {
        pic.SetPixelV(45, 29 - i, i < nr ? GradientE(i) : 0xff000000u);
    }
}

}  // namespace

void DrawLevelMeter(DrawContext& ctx, int variant) {
    if (ctx.playState == 2) return;
    Channels c = ctx.FetchWave();
    int32_t pl, pr;
    LevelPeaks(c, pl, pr);
    Canvas& pic = ctx.pic;
    if (variant >= 0 && variant <= 4) pic.Clear();
    switch (variant) {
        case 0:
            if (pl != 0) CentreBars(pic, pl, 6);
            if (pr != 0) CentreBars(pic, pr, 18);
            break;
        case 1:
            Wedges(pic, pl, pr);
            break;
        case 2:
            if (pl != 0) LeftBars(pic, pl, 6);
            if (pr != 0) LeftBars(pic, pr, 18);
            break;
        case 3:
            if (pl != 0) VerticalBar(pic, pl, 14);
            if (pr != 0) VerticalBar(pic, pr, 50);
            break;
        case 4:
            if (pl != 0) RingGauge(ctx, pl, true);
            if (pr != 0) RingGauge(ctx, pr, false);
            break;
        case 5:
            ScrollingHistory(pic, pl, pr);
            break;
        default:
            break;
    }
    pic.Refresh();
}

}  // namespace quorvex::visual
