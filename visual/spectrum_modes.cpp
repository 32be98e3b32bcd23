#include "visual/spectrum_modes.h"

#include <algorithm>

#include "visual/vis_math.h"

namespace quorvex::visual {

using platform::Canvas;
using platform::RasterOp;
using platform::Rgb;

QRgb LedSegmentColor(int64_t segment) {
    static const QRgb kColors[11] = {Rgb(0, 0, 255),   Rgb(0, 85, 255),  Rgb(0, 170, 255),
                                     Rgb(0, 255, 255), Rgb(0, 255, 128), Rgb(85, 255, 1),
                                     Rgb(170, 255, 0), Rgb(255, 255, 0), Rgb(255, 170, 0),
                                     Rgb(255, 85, 0),  Rgb(255, 0, 0)};
    return kColors[std::clamp<int64_t>(segment, 0, 10)];
}

QRgb FlameColor(int64_t j, int64_t h, int64_t threshold, int64_t greenFactor) {
    const int64_t red = Round(256 - 256.0 * static_cast<double>(j) / static_cast<double>(h));
    const int64_t green = h - j > threshold ? greenFactor * (h - j - threshold) : 0;
    return Rgb(red, green, 0);
}

namespace {

// The bar of height h at column x: the bottom h rows of the ramp.
void Bar(DrawContext& ctx, int32_t x, int32_t h) {
    ctx.pic.BitBlt(x, 30 - h, 1, h, ctx.images.Picture7, 0, 30 - h, RasterOp::kSrcCopy);
}

void Raise(int32_t& peak, int32_t value) {
    if (value > peak) peak = value;
}

// Variant 30: 85 one-pixel bars of the louder channel.
void FullBars(DrawContext& ctx, SpectrumState& st, Channels& s) {
    for (int x = 0; x <= 84; ++x) {
        const int i = 3 * x;
        st.BarPeakL[x] = Decay5(st.BarPeakL[x]);
        s.L[i] = std::max(s.L[i], s.R[i]);
        Raise(st.BarPeakL[x], s.L[i]);
        const int32_t h = Div(s.L[i], 4);
        if (h > 0) Bar(ctx, x, h);
        const int32_t p = Div(st.BarPeakL[x], 4);
        if (p != 0) ctx.pic.SetPixelV(x, 30 - p, kPeakColor);
    }
}

// Variant 31: left channel from the left edge, right channel from the right.
void SplitBars(DrawContext& ctx, SpectrumState& st, Channels& s) {
    for (int side = 0; side < 2; ++side) {
        auto& band = side == 0 ? s.L : s.R;
        auto& peaks = side == 0 ? st.BarPeakL : st.BarPeakR;
        const int last = side == 0 ? 42 : 41;
        for (int x = 0; x <= last; ++x) {
            const int i = 6 * x;
            const int column = side == 0 ? x : 84 - x;
            peaks[x] = Decay5(peaks[x]);
            Raise(peaks[x], band[i]);
            const int32_t h = Div(band[i], 4);
            if (h != 0) Bar(ctx, column, h);
            const int32_t p = Div(peaks[x], 4);
            if (p != 0) ctx.pic.SetPixelV(column, 30 - p, kPeakColor);
        }
    }
}

// Variant 32: two-pixel bars with one-pixel gaps.
void WideBars(DrawContext& ctx, SpectrumState& st, Channels& s) {
    for (int x = 0; x <= 84; x += 3) {
        const int i = 3 * x;
        st.BarPeakL[x] = Decay5(st.BarPeakL[x]);
        s.L[i] = std::max(s.L[i], s.R[i]);
        Raise(st.BarPeakL[x], s.L[i]);
        const int32_t h = Div(s.L[i], 4);
        if (h != 0) Bar(ctx, x, h);
        const int32_t p = Div(st.BarPeakL[x], 4);
        if (p != 0) {
            ctx.pic.SetPixelV(x, 30 - p, kPeakColor);
            ctx.pic.BitBltSelf(x + 1, 30 - p, 1, p, x, 30 - p, RasterOp::kSrcCopy);
        }
    }
}

// Variant 33: left bars squeezed into the upper half, right into the lower.
void StackedBars(DrawContext& ctx, SpectrumState& st, Channels& s) {
    const QImage& ramp = ctx.images.Picture7;
    for (int x = 0; x <= 84; x += 3) {
        const int i = 3 * x;
        st.BarPeakL[x] = Decay5(st.BarPeakL[x]);
        st.BarPeakR[x] = Decay5(st.BarPeakR[x]);
        Raise(st.BarPeakL[x], s.L[i]);
        Raise(st.BarPeakR[x], s.R[i]);
        const int32_t hl = Div(s.L[i], 4);
        if (hl != 0) {
            ctx.pic.StretchBlt(x, 15 - Div(hl, 2), 1, Div(hl, 2), ramp, 0, 30 - hl, 1, hl,
                               RasterOp::kSrcCopy);
        }
        const int32_t pl = Div(st.BarPeakL[x], 7);
        if (pl != 0) ctx.pic.SetPixelV(x, 15 - pl, kPeakColor);
        const int32_t hr = Div(s.R[i], 4);
        if (hr != 0) {
            ctx.pic.StretchBlt(x, 30 - Div(hr, 2), 1, Div(hr, 2), ramp, 0, 30 - hr, 1, hr,
                               RasterOp::kSrcCopy);
        }
        const int32_t pr = Div(st.BarPeakR[x], 7);
        if (pr != 0) ctx.pic.SetPixelV(x, 30 - pr, kPeakColor);
        ctx.pic.BitBltSelf(x + 1, 0, 1, 30, x, 0, RasterOp::kSrcCopy);
    }
}

// Variant 34: twelve LED columns of two-pixel segments.
void LedColumns(DrawContext& ctx, Channels& s) {
    for (int b = 0; b <= 11; ++b) {
        const int i = 23 * b, c = 7 * b + 1;
        s.L[i] = std::max(s.L[i], s.R[i]);
        if (s.L[i] <= 0) continue;
        const int32_t n = Div(s.L[i], 11);
        for (int32_t seg = 0; seg <= std::min(n, 10); ++seg) {
            const QRgb color = LedSegmentColor(seg);
            ctx.pic.SetPixelV(c, 29 - 3 * seg, color);
            ctx.pic.SetPixelV(c, 28 - 3 * seg, color);
        }
        for (int x = c + 1; x <= c + 5; ++x) {
            ctx.pic.BitBltSelf(x, 0, 1, 30, c, 0, RasterOp::kSrcCopy);
        }
    }
}

// Variant 40: vertical flames from the bottom, band 0 in the middle.
void VerticalFlames(Canvas& pic, const Channels& s) {
    for (int side = 0; side < 2; ++side) {
        const auto& band = side == 0 ? s.L : s.R;
        const int last = side == 0 ? 42 : 41;
        for (int x = 0; x <= last; ++x) {
            const int32_t h = Div(band[6 * x], 3);
            if (h == 0) continue;
            const int column = side == 0 ? 42 - x : 43 + x;
            for (int32_t j = std::min(h, 30); j >= 0; --j) {  // higher j fall outside
                pic.SetPixelV(column, 30 - j, FlameColor(j, h, 14, 16));
            }
        }
    }
}

// Variant 41: horizontal flames burning outwards from the centre columns.
void HorizontalFlames(Canvas& pic, const Channels& s) {
    for (int side = 0; side < 2; ++side) {
        const auto& band = side == 0 ? s.L : s.R;
        for (int r = 0; r <= 14; ++r) {
            const int32_t w = Div(band[18 * r], 2);
            if (w == 0) continue;
            for (int32_t j = std::min(w, 42); j >= 0; --j) {  // higher j fall outside
                const QRgb color = FlameColor(j, w, 16, 9);
                const int x = side == 0 ? 42 - j : 43 + j;
                pic.SetPixelV(x, 14 - r, color);
                pic.SetPixelV(x, 15 + r, color);
            }
        }
    }
}

// Variant 42: a comet of red dots swinging with the music.
void SwingingComet(DrawContext& ctx) {
    if (ctx.playState == 2) return;
    Channels c = ctx.FetchWave();
    int32_t p = 0;
    for (int i = 0; i <= 255; i += 5) p = std::max({p, Abs(c.L[i]), Abs(c.R[i])});
    auto& cs = ctx.shared.CometState;
    cs[4] = cs[3];
    cs[3] = cs[2];
    cs[2] = cs[1];
    cs[1] = cs[0];
    if (p <= cs[5]) {
        cs[5] = std::max(cs[5] - 4, 0);
    } else {
        cs[5] += 4;
    }
    cs[7] += cs[5];
    if (cs[7] > 30) {
        cs[7] = 0;
        cs[0] += cs[6];
        if (cs[0] < -3 || cs[0] > 3) cs[6] = -cs[6];
    }
    ctx.pic.Clear();
    for (int i = 4; i >= 0; --i) {
        ctx.pic.BitBlt(Round(cs[i] * 9.2 + 37), 10, 10, 10, ctx.images.Picture12, (4 - i) * 10, 0,
                       RasterOp::kSrcPaint);
    }
}

}  // namespace

void DrawSpectrumBars(DrawContext& ctx, SpectrumState& st, int variant) {
    Channels s = ctx.FetchSpectrum();
    ctx.pic.Clear();
    switch (variant) {
        case 0:
            FullBars(ctx, st, s);
            break;
        case 1:
            SplitBars(ctx, st, s);
            break;
        case 2:
            WideBars(ctx, st, s);
            break;
        case 3:
            StackedBars(ctx, st, s);
            break;
        case 4:
            LedColumns(ctx, s);
            break;
        default:
            break;
    }
    ctx.pic.Refresh();
}

void DrawSpectrumFlames(DrawContext& ctx, int variant) {
    if (variant == 0 || variant == 1) {
        Channels s = ctx.FetchSpectrum();
        ctx.pic.Clear();
        if (variant == 0) {
            VerticalFlames(ctx.pic, s);
        } else {
            HorizontalFlames(ctx.pic, s);
        }
    } else if (variant == 2) {
        SwingingComet(ctx);
    }
    ctx.pic.Refresh();
}

}  // namespace quorvex::visual
