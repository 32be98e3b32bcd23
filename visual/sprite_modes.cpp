#include "visual/sprite_modes.h"

#include <algorithm>
#include <cmath>

#include "visual/vis_math.h"

namespace quorvex::visual {

namespace {

using platform::RasterOp;

// Paints the glow frame with left edge f at (x, y); f >= 50 adds nothing.
void PaintFrame(DrawContext& ctx, int32_t f, int32_t x, int32_t y) {
    ctx.pic.BitBlt(x, y, 10, 10, ctx.images.Picture3, f, 0, RasterOp::kSrcPaint);
}

int32_t TargetCount(int32_t p) { return Round(p / 20.0 + 0.4); }

void FreeSlot(SharedState& sh, int k) {
    sh.SpriteFrame[k] = 0;
    sh.SpriteActive = std::max(sh.SpriteActive - 1, 0);
}

// Variant 0: sparkles that grow for two to five ticks.
void Sparkles(DrawContext& ctx, int32_t p) {
    SharedState& sh = ctx.shared;
    const int32_t target = TargetCount(p);
    for (int k = 0; k < 6; ++k) {
        if (sh.SpriteFrame[k] == 0 && target > sh.SpriteActive) {
            ++sh.SpriteActive;
            sh.SpriteFrame[k] = 1;
            sh.SpriteX[k] = Round(ctx.Rand() * 75);
            sh.SpriteY[k] = Round(ctx.Rand() * 20);
            sh.SpriteLimit[k] = Round(ctx.Rand() * 3.4 + 2);
        } else if (sh.SpriteFrame[k] != 0) {
            ++sh.SpriteFrame[k];
            if (sh.SpriteFrame[k] > sh.SpriteLimit[k]) FreeSlot(sh, k);
        }
        if (sh.SpriteFrame[k] != 0 && sh.SpriteActive != 0) {
            PaintFrame(ctx, (sh.SpriteFrame[k] - 1) * 10, sh.SpriteX[k], sh.SpriteY[k]);
        }
    }
}

// Variant 1: six dots on a turning ellipse.
void TurningRing(DrawContext& ctx, int32_t p) {
    if (p <= 0) return;
    const double pi = ctx.Pi();
    float& angle = ctx.shared.SpinAngleL;
    if (angle + pi / 30 > 2 * pi) {
        angle = static_cast<float>(angle + pi / 30 - 2 * pi);
    } else {
        angle = static_cast<float>(angle + pi / 30);
    }
    const int32_t f = Div(p, 28) * 10;
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>((k / 3.0) * pi + angle);
        PaintFrame(ctx, f, Round(std::cos(double{a}) * 25 + 37),
                   Round(std::sin(double{a}) * 12 + 10));
    }
}

// Variant 2: bouncing balls sized by the level at 50 k.
void BouncingBalls(DrawContext& ctx, const int32_t* levels) {
    SharedState& sh = ctx.shared;
    for (int k = 0; k < 6; ++k) {
        const int32_t s = Floor(levels[k] / 25.0 + 0.99);
        sh.SpriteFrame[k] = s;
        sh.SpriteX[k] += sh.SpriteDX[k];
        if (sh.SpriteX[k] < s - 4 || sh.SpriteX[k] > 79 - s) {
            sh.SpriteDX[k] = -sh.SpriteDX[k];
            sh.SpriteX[k] += 2 * sh.SpriteDX[k];
        }
        sh.SpriteY[k] += sh.SpriteDY[k];
        if (sh.SpriteY[k] < s - 4 || sh.SpriteY[k] > 25 - s) {
            sh.SpriteDY[k] = -sh.SpriteDY[k];
            sh.SpriteY[k] += 2 * sh.SpriteDY[k];
        }
        if (s != 0) PaintFrame(ctx, s * 10, sh.SpriteX[k], sh.SpriteY[k]);
    }
}

// Variant 3: rising bubbles; faster ones are bigger.
void Bubbles(DrawContext& ctx, int32_t p) {
    SharedState& sh = ctx.shared;
    const int32_t target = TargetCount(p);
    for (int k = 0; k < 6; ++k) {
        if (sh.SpriteFrame[k] == 0 && target > sh.SpriteActive) {
            ++sh.SpriteActive;
            sh.SpriteX[k] = Round(ctx.Rand() * 75);
            sh.SpriteY[k] = 29;
            sh.SpriteLimit[k] = Round(ctx.Rand() * 4 + 2);
            sh.SpriteFrame[k] = sh.SpriteLimit[k] - 1;
        } else if (sh.SpriteFrame[k] != 0) {
            sh.SpriteY[k] -= sh.SpriteLimit[k];
            if (sh.SpriteY[k] < -sh.SpriteLimit[k]) FreeSlot(sh, k);
        }
        if (sh.SpriteFrame[k] != 0 && sh.SpriteActive != 0) {
            PaintFrame(ctx, (sh.SpriteFrame[k] - 1) * 10, sh.SpriteX[k], sh.SpriteY[k]);
        }
    }
}

int32_t BurstFrame(int32_t stage, bool loud) {
    if (stage <= 12) return 0;
    if (stage <= 16) return 10;
    if (stage <= 19) return loud ? 20 : 10;
    if (stage == 20) return 20;
    if (stage <= 24) return loud ? 30 : 20;
    if (stage == 25) return loud ? 40 : 20;
    if (stage == 26) return 30;
    if (stage == 27) return 20;
    if (stage == 28) return 10;
    return 0;
}

// Variant 4: a rocket climbs, bursts into 30 particles, and waits for sound.
void Fireworks(DrawContext& ctx, SpriteState& st, int32_t p) {
    st.FireSignal = p > 0 ? 1 : 0;
    if (ctx.playState != 1) {
        st.FireStage = 0;
        return;
    }
    int32_t s = st.FireStage;
    if (s < 10) {
        if (s == 0) st.FireX = Round(ctx.Rand() * 32 + 22);
        ++s;
        PaintFrame(ctx, 0, st.FireX + Round(ctx.Rand() * 3), Round(30 - 1.5 * s));
    } else if (s == 10) {
        const double pi = ctx.Pi();
        for (int j = 0; j <= 29; ++j) {
            const int64_t r = (int64_t{Div(j + 5, 5)} * p) / 15;
            ctx.shared.SpinAngleL = static_cast<float>(ctx.Rand() * 2 * pi);
            const double a = ctx.shared.SpinAngleL;
            st.FireDX[j] = Round(std::sin(a) * static_cast<double>(r));
            st.FireDY[j] = Round(std::cos(a) * static_cast<double>(r));
        }
        ++s;
    } else if (s < 30) {
        const int32_t k = s - 10;
        const int32_t f = BurstFrame(s, p >= 50);
        for (int j = 0; j <= 29; ++j) {
            PaintFrame(ctx, f, st.FireX + Div(int64_t{st.FireDX[j]} * k, 20),
                       10 + Div(int64_t{st.FireDY[j]} * k, 20));
        }
        ++s;
    } else if (st.FireSignal == 1) {
        s = 0;
    }
    st.FireStage = s;
}

}  // namespace

void DrawSprites(DrawContext& ctx, SpriteState& st, int variant) {
    if (ctx.playState == 2) return;
    Channels c = ctx.FetchWave();
    int32_t levels[6] = {};
    int32_t p = 0;
    if (variant == 2) {
        for (int k = 0; k < 6; ++k) levels[k] = std::max(Abs(c.L[50 * k]), Abs(c.R[50 * k]));
    } else {
        for (int i = 0; i <= 254; i += 2) p = std::max({p, Abs(c.L[i]), Abs(c.R[i])});
    }
    ctx.pic.Clear();
    switch (variant) {
        case 0:
            Sparkles(ctx, p);
            break;
        case 1:
            TurningRing(ctx, p);
            break;
        case 2:
            BouncingBalls(ctx, levels);
            break;
        case 3:
            Bubbles(ctx, p);
            break;
        case 4:
            Fireworks(ctx, st, p);
            break;
        default:
            break;
    }
    ctx.pic.Refresh();
}

}  // namespace quorvex::visual
