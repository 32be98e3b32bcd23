#include "visual/scope_modes.h"

#include <cmath>

#include "visual/vis_math.h"

namespace quorvex::visual {

namespace {

using platform::Canvas;

// Variant 0: two vertical traces; the right channel mirrored.
void TwoVerticalTraces(Canvas& pic, const Channels& c) {
    pic.MoveToEx(25 + Div(c.L[0], 5), 0);
    for (int i = 0; i <= 252; i += 4) pic.LineTo(25 + Div(c.L[i], 5), Div(i, 9));
    pic.MoveToEx(60 - Div(c.R[0], 5), 0);
    for (int i = 0; i <= 252; i += 4) pic.LineTo(60 - Div(c.R[i], 5), Div(i, 9));
}

// Variant 1: overlaid horizontal traces about y = 14.
void HorizontalTraces(Canvas& pic, const Channels& c) {
    pic.MoveToEx(0, 14 + Div(c.L[0], 7));
    for (int i = 0; i <= 254; i += 2) pic.LineTo(Div(i, 3), 14 + Div(c.L[i], 7));
    pic.MoveToEx(0, 14 - Div(c.R[0], 7));
    for (int i = 0; i <= 254; i += 2) pic.LineTo(Div(i, 3), 14 - Div(c.R[i], 7));
}

// Variant 2: a point travels round the edge; two traces through the centre
// follow it.
void RotatingCross(DrawContext& ctx, ScopeState& st, const Channels& c) {
    if (ctx.playState == 1) {
        switch (st.SweepPhase) {
            case 0:
                st.SweepPos += 2;
                if (st.SweepPos >= 84) {
                    st.SweepPhase = 1;
                    st.SweepPos = 84;
                    st.SweepY = 0;
                }
                break;
            case 1:
                st.SweepY += 1;
                if (st.SweepY >= 29) {
                    st.SweepPhase = 2;
                    st.SweepPos = 84;
                    st.SweepY = 29;
                }
                break;
            case 2:
                st.SweepPos -= 2;
                if (st.SweepPos <= 0) {
                    st.SweepPhase = 3;
                    st.SweepPos = 0;
                    st.SweepY = 29;
                }
                break;
            case 3:
                st.SweepY -= 1;
                if (st.SweepY <= 0) {
                    st.SweepPhase = 0;
                    st.SweepPos = 0;
                    st.SweepY = 0;
                }
                break;
            default:
                break;
        }
    }
    const int phase = st.SweepPhase;
    const int s = (phase == 0 || phase == 2) ? 8 : 2;
    const double p = st.SweepPos, q = st.SweepY, p2 = 85 - p;
    auto point = [&](int i, bool second, int& x, int& y) {
        const double t = i / 248.0, l = c.L[i];
        double fx = 0, fy = 0;
        if (!second) {
            switch (phase) {
                case 0:
                    fx = p + (85 - 2 * p) * t + l / 5;
                    fy = 30 * t;
                    break;
                case 1:
                    fx = 84 - 85 * t;
                    fy = q + (30 - 2 * q) * t + l / 10;
                    break;
                case 2:
                    fx = p - (2 * p - 85) * t - l / 5;
                    fy = 29 - 30 * t;
                    break;
                default:
                    fx = 85 * t;
                    fy = q - (2 * q - 30) * t - l / 10;
                    break;
            }
        } else {
            switch (phase) {
                case 0:
                    fx = p2 - (2 * p2 - 85) * t - l / 5;
                    fy = 30 * t;
                    break;
                case 1:
                    fx = 85 * t;
                    fy = q + (30 - 2 * q) * t + l / 10;
                    break;
                case 2:
                    fx = p2 + (85 - 2 * p2) * t + l / 5;
                    fy = 29 - 30 * t;
                    break;
                default:
                    fx = 84 - 85 * t;
                    fy = q - (2 * q - 30) * t - l / 10;
                    break;
            }
        }
        x = Round(fx);
        y = Round(fy);
    };
    for (int trace = 0; trace < 2; ++trace) {
        const int last = trace == 0 ? 255 : 254;
        int x, y;
        point(0, trace == 1, x, y);
        ctx.pic.MoveToEx(x, y);
        for (int i = 0; i <= last; i += s) {
            point(i, trace == 1, x, y);
            ctx.pic.LineTo(x, y);
        }
    }
}

// Variant 3: radial bursts about (22, 15) and (62, 15).
void RadialBursts(DrawContext& ctx, const Channels& c) {
    const double pi = ctx.Pi();
    for (int i = 0; i <= 255; i += 5) {
        const double a = (pi / 128) * i;
        const double rl = Abs(c.L[i]) / 4.0;
        ctx.pic.MoveToEx(22, 15);
        ctx.pic.LineTo(Round(rl * std::cos(a) + 22), Round(rl * std::sin(a) + 15));
        const double b = (pi / 128) * (255 - i);
        const double rr = Abs(c.R[i]) / 4.0;
        ctx.pic.MoveToEx(62, 15);
        ctx.pic.LineTo(Round(rr * std::cos(b) + 62), Round(rr * std::sin(b) + 15));
    }
}

// Variant 4: rings from the largest sample of each channel.
void Ripples(Canvas& pic, Channels& c) {
    for (int ch = 0; ch < 2; ++ch) {
        auto& x = ch == 0 ? c.L : c.R;
        const int cx = ch == 0 ? 22 : 62;
        for (int i = 0; i < kBands; ++i) {
            if (Abs(x[0]) < Abs(x[i])) x[0] = x[i];
        }
        const int32_t m = Abs(x[0]);
        const double k = m / 6.0 + 5;
        const double dx = x[0] >= 0 ? 100 : 140, dy = x[0] >= 0 ? 140 : 100;
        for (int64_t j = 0; j <= m; j += 20) {
            const int32_t rx = Round(k * j / dx), ry = Round(k * j / dy);
            pic.Ellipse(cx - rx, 15 - ry, cx + rx, 15 + ry);
        }
    }
}

void RaisePeaks(ScopeState& st, int32_t levelL, int32_t levelR) {
    if (st.NeedlePeakL < levelL) st.NeedlePeakL = levelL;
    if (st.NeedlePeakR < levelR) st.NeedlePeakR = levelR;
}

// Variant 5: twin needle meters with scales.
void NeedleMeters(DrawContext& ctx, ScopeState& st, Channels& c) {
    st.NeedlePeakL = Decay5(st.NeedlePeakL);
    st.NeedlePeakR = Decay5(st.NeedlePeakR);
    int32_t pl, pr;
    LevelPeaks(c, pl, pr);
    RaisePeaks(st, pl, pr);
    const double pi = ctx.Pi();
    Canvas& pic = ctx.pic;
    for (int pivot = 0; pivot < 2; ++pivot) {
        const int px = pivot == 0 ? 25 : 59;
        const int first = pivot == 0 ? 150 : 120;
        for (int d = first; d >= 30; d -= 10) {
            const double a = pi * d / 180;
            const int32_t sx = Round(std::cos(a) * 26), sy = Round(-std::sin(a) * 26);
            pic.MoveToEx(sx + px, sy + 29);
            pic.LineTo(Round(sx * 1.15 + px), Round(sy * 1.15 + 29));
        }
    }
    for (int side = 0; side < 2; ++side) {
        const int32_t peak = side == 0 ? st.NeedlePeakL : st.NeedlePeakR;
        const int px = side == 0 ? 25 : 59;
        const float a = static_cast<float>((150 - peak / 0.83) * pi / 180);
        const int32_t nx = Round(std::cos(double{a}) * 30), ny = Round(-std::sin(double{a}) * 30);
        for (int bx = px - 1; bx <= px + 1; ++bx) {
            pic.MoveToEx(bx, 29);
            pic.LineTo(px + nx, 29 + ny);
        }
    }
}

void Star(Canvas& pic, double pi, int32_t peak, float angle, int cx) {
    const float r = static_cast<float>(peak / 7.0);
    const double rd = r;
    const float A = angle;
    pic.MoveToEx(Round(std::cos(double{A}) * rd + cx), Round(std::sin(double{A}) * rd + 15));
    for (int k = 1; k <= 5; ++k) {
        const float turn = static_cast<float>(pi * 144 * k / 180);
        const float a = turn + A;
        pic.LineTo(Round(std::cos(double{a}) * rd + cx), Round(std::sin(double{a}) * rd + 15));
    }
    pic.Ellipse(Round(cx - rd), Round(15 - rd), Round(cx + rd + 1), Round(15 + rd + 1));
}

// Variant 6: spinning stars.
void SpinningStars(DrawContext& ctx, ScopeState& st, Channels& c) {
    int32_t pl, pr;
    LevelPeaks(c, pl, pr);
    const double pi = ctx.Pi();
    float& angleL = ctx.shared.SpinAngleL;
    if (ctx.playState != 2) {
        st.NeedlePeakL = Decay5(st.NeedlePeakL);
        st.NeedlePeakR = Decay5(st.NeedlePeakR);
        angleL = static_cast<float>(angleL - (st.NeedlePeakL / 5.0 + 5) * pi / 180);
        if (angleL < 0) angleL = static_cast<float>(angleL + 2 * pi);
        st.SpinAngleR = static_cast<float>(st.SpinAngleR + (st.NeedlePeakR / 5.0 + 5) * pi / 180);
        if (st.SpinAngleR > 2 * pi) st.SpinAngleR = static_cast<float>(st.SpinAngleR - 2 * pi);
    }
    RaisePeaks(st, pl, pr);
    Star(ctx.pic, pi, st.NeedlePeakL, angleL, 22);
    Star(ctx.pic, pi, st.NeedlePeakR, st.SpinAngleR, 62);
}

}  // namespace

void DrawScope(DrawContext& ctx, ScopeState& st, int variant) {
    Channels c = ctx.FetchWave();
    ctx.pic.Clear();
    switch (variant) {
        case 0:
            TwoVerticalTraces(ctx.pic, c);
            break;
        case 1:
            HorizontalTraces(ctx.pic, c);
            break;
        case 2:
            RotatingCross(ctx, st, c);
            break;
        case 3:
            RadialBursts(ctx, c);
            break;
        case 4:
            Ripples(ctx.pic, c);
            break;
        case 5:
            NeedleMeters(ctx, st, c);
            break;
        case 6:
            SpinningStars(ctx, st, c);
            break;
        default:
            break;  // no such variant: the picture stays cleared
    }
    ctx.pic.Refresh();
}

}  // namespace quorvex::visual
