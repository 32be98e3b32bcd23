#include "visual/picture_modes.h"

#include <algorithm>
#include <cmath>

#include "visual/vis_math.h"

namespace quorvex::visual {

namespace {

using platform::RasterOp;

// Variant 50: galaxy rows shifted by the waveform.
void GalaxyRipple(DrawContext& ctx) {
    Channels c = ctx.FetchWave();
    auto& L = c.L;
    for (int i = 0; i <= 29; ++i) {
        if (Abs(L[8 * i]) < Abs(c.R[8 * i])) L[8 * i] = Abs(c.R[8 * i]);
    }
    ctx.pic.Clear();
    for (int y = 0; y <= 29; ++y) {
        int32_t v = 0;
        switch (y % 5) {
            case 0:
                v = Div(L[8 * y], 12);
                break;
            case 1:
                v = Div(4 * int64_t{L[8 * (y - 1)]} + L[8 * (y + 4)], 60);
                break;
            case 2:
                v = Div(3 * int64_t{L[8 * (y - 2)]} + 2 * int64_t{L[8 * (y + 3)]}, 60);
                break;
            case 3:
                v = Div(2 * int64_t{L[8 * (y - 3)]} + 3 * int64_t{L[8 * (y + 2)]}, 60);
                break;
            default:
                v = Div(int64_t{L[8 * (y - 4)]} + 4 * int64_t{L[8 * (y + 1)]}, 60);
                break;
        }
        ctx.pic.BitBlt(0, y, 85, 1, ctx.images.Picture2, v + 8, y, RasterOp::kSrcCopy);
    }
}

// One zoom pulse: counter c and length m; returns the zoom step.
int32_t Pulse(int32_t& c, int32_t& m, int32_t level, int32_t divisor) {
    if (c < 2 * int64_t{m} - 1 && m <= 10) {
        ++c;
    } else {
        c = 0;
        m = level > 0 ? Div(level, divisor) + 2 : 0;
    }
    return c < m ? c : 2 * m - c;
}

// Variant 51: the galaxy zooms in pulses with the level.
void GalaxyZoom(DrawContext& ctx) {
    Channels c = ctx.FetchWave();
    int32_t pl, pr;
    LevelPeaks(c, pl, pr);
    SharedState& sh = ctx.shared;
    const int32_t sx = Pulse(sh.SpriteX[0], sh.SpriteX[1], pl, 12);
    const int32_t sy = Pulse(sh.SpriteY[0], sh.SpriteY[1], pr, 25);
    ctx.pic.Clear();
    ctx.pic.StretchBlt(0, 0, 85, 30, ctx.images.Picture2, 2 * sx + 8, 2 * sy, 85 - 4 * sx,
                       30 - 4 * sy, RasterOp::kSrcCopy);
}

int32_t NextDanceFrame(int32_t frame, int32_t level) {
    if (level == 0) return 0;
    if (frame % 2 != 0) return Div(level, 41) * 2;
    return frame + 1;
}

// Variant 52: two dancers changing pose every 2 or 3 ticks.
void Dancers(DrawContext& ctx, PictureState& st) {
    st.DanceTick += ctx.speed == 2 ? 7 : ctx.speed == 3 ? 8 : 10;
    if (st.DanceTick < 20) return;
    st.DanceTick = 0;
    Channels c = ctx.FetchWave();
    int32_t pl, pr;
    LevelPeaks(c, pl, pr);
    ctx.pic.Clear();
    st.DanceFrameL = NextDanceFrame(st.DanceFrameL, pl);
    ctx.pic.BitBlt(17, 5, 20, 24, ctx.images.Picture4, 20 * st.DanceFrameL, 24,
                   RasterOp::kSrcPaint);
    st.DanceFrameR = NextDanceFrame(st.DanceFrameR, pr);
    ctx.pic.BitBlt(47, 5, 20, 24, ctx.images.Picture4, 20 * st.DanceFrameR, 0, RasterOp::kSrcPaint);
    ctx.pic.Refresh();
}

void PaintDigit(DrawContext& ctx, int32_t d, int32_t x, int32_t y) {
    ctx.pic.BitBlt(x, y, 20, 20, ctx.images.Picture9, 0, 20 * d, RasterOp::kSrcPaint);
}

int32_t Advance(int32_t reel) { return reel == 9 ? 0 : reel + 1; }

int32_t Floor10(double r) { return Floor(r * 10); }

// Variant 53: the slot machine.
void SlotMachine(DrawContext& ctx, PictureState& st) {
    Channels c = ctx.FetchWave();
    int32_t p = 0;
    for (int i = 0; i <= 254; i += 2) p = std::max({p, Abs(c.L[i]), Abs(c.R[i])});
    auto& ss = st.SlotState;
    int32_t& t = ss[0];
    if (t == 0) {
        const bool bonus = Floor(ctx.Rand() * 8) == 7 && ss[4] != 0;
        if (bonus) {
            const int32_t draw20 = Floor(ctx.Rand() * 20);
            int32_t d;
            if (ss[4] == 2 && draw20 != 2) {
                d = Div(Floor10(ctx.Rand()), 2) * 2;
            } else {
                d = Floor10(ctx.Rand());
            }
            ss[1] = d;
            ss[2] = (d + 9) % 10;
            ss[3] = (d + 8) % 10;
        } else {
            ss[1] = Floor10(ctx.Rand());
            ss[2] = Floor10(ctx.Rand());
            ss[3] = Floor10(ctx.Rand());
        }
    }
    ++t;
    ctx.pic.Clear();
    const bool allEqual = ss[1] == ss[2] && ss[2] == ss[3];
    if (t >= 1 && t <= 22) {
        for (int k = 1; k <= 3; ++k) {
            if (k != 1 || t <= 11) ss[k] = Advance(ss[k]);
            PaintDigit(ctx, ss[k], 25 * k - 18, 5);
        }
    } else if (t >= 23 && t <= 33) {
        PaintDigit(ctx, ss[1], 7, 5);
        PaintDigit(ctx, ss[2], 32, 5);
        if (ss[1] == ss[2]) {  // reach: reel 3 creeps up, one digit per 6 ticks
            ++ss[6];
            --t;
            for (int j = 0; j <= 1; ++j) {
                const int32_t digit = ((ss[3] + Div(ss[6], 6)) % 10 + j) % 10;
                PaintDigit(ctx, digit, 57, 5 - 5 * (ss[6] % 6) + 30 * j);
            }
            if (ss[6] > 65) {
                t = 33;
                ss[3] = (ss[3] + 1) % 10;
            }
        } else {
            ss[3] = Advance(ss[3]);
            PaintDigit(ctx, ss[3], 57, 5);
        }
    } else if (t >= 34 && t <= 40) {
        for (int k = 1; k <= 3; ++k) PaintDigit(ctx, ss[k], 25 * k - 18, 5);
    } else if (t >= 41 && t <= 79 && allEqual) {
        const QString word =
            ss[1] % 2 != 0 ? QStringLiteral("= LUCKY =") : QStringLiteral("= FEVER =");
        for (int i = 0; i <= 2; ++i) ctx.pic.TextOutA(85 + i - 5 * (t - 40), 4, word);
    } else {  // end of round
        if (p == 0) {
            --t;  // wait for sound
        } else {
            if (allEqual) {
                const int32_t d = ss[1];
                if (d == 3 || d == 7) {
                    if (ss[4] != 1) ss[4] = 2;
                } else if (d == 1 || d == 5 || d == 9) {
                    if (ss[4] != 2) ss[4] = 1;
                } else {
                    ss[4] = 0;
                }
            }
            t = 0;
            ss[6] = 0;
        }
    }
    ctx.pic.Refresh();
}

}  // namespace

void DrawPictureModes(DrawContext& ctx, PictureState& st, int variant) {
    if (ctx.playState == 2 && variant >= 1 && variant <= 3) return;
    switch (variant) {
        case 0:
            GalaxyRipple(ctx);
            ctx.pic.Refresh();
            break;
        case 1:
            GalaxyZoom(ctx);
            ctx.pic.Refresh();
            break;
        case 2:
            Dancers(ctx, st);
            break;
        case 3:
            SlotMachine(ctx, st);
            break;
        default:
            ctx.pic.Refresh();
            break;
    }
}

}  // namespace quorvex::visual
