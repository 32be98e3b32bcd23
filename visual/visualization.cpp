#include "visual/visualization.h"

#include <algorithm>

#include "visual/vis_math.h"

namespace quorvex::visual {

namespace {

void Limit(std::array<int32_t, kBands>& values) {
    for (int32_t& v : values) v = std::clamp(v, -kSampleLimit, kSampleLimit);
}

}  // namespace

Channels DrawContext::FetchWave() {
    Channels c;
    data.GetWave(c.L.data(), c.R.data());
    Limit(c.L);
    Limit(c.R);
    return c;
}

Channels DrawContext::FetchSpectrum() {
    Channels c;
    data.GetSpectrum(c.L.data(), c.R.data());
    Limit(c.L);
    Limit(c.R);
    return c;
}

void LevelPeaks(Channels& c, int32_t& pl, int32_t& pr) {
    c.L[0] = Abs(c.L[0]);
    c.R[0] = Abs(c.R[0]);
    for (int i = 0; i < kBands; ++i) {
        if (Abs(c.L[i]) > c.L[0]) c.L[0] = Abs(c.L[i]);
        if (Abs(c.R[i]) > c.R[0]) c.R[0] = Abs(c.R[i]);
    }
    pl = c.L[0];
    pr = c.R[0];
}

Visualization::Visualization(platform::Canvas& picture, VisualDataSource& data,
                             platform::RandomSource& random, const VisualImages& images)
    : picture_(picture), data_(data), random_(random), images_(images) {}

void Visualization::PreparePicture(platform::Canvas& picture) {
    platform::EnsureJapaneseFontSubstitutes();
    picture.SetBackColor(0xff000000u);
    picture.SetForeColor(kForeColor);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPointSizeF(15.75);
    picture.SetFont(font);
}

void Visualization::InitVisualization() {
    if (initialized_) return;
    initialized_ = true;
    shared_.PiSingle = 3.1415927f;
    for (int k = 0; k < 6; ++k) {
        shared_.SpriteX[k] = Round(random_.Rand() * 75);
        shared_.SpriteY[k] = Round(random_.Rand() * 25);
        shared_.SpriteDX[k] = Round(random_.Rand() * 3 + 1);
        if (random_.Rand() > 0.5) shared_.SpriteDX[k] = -shared_.SpriteDX[k];
        shared_.SpriteDY[k] = Round(random_.Rand() + 1);
        if (random_.Rand() > 0.5) shared_.SpriteDY[k] = -shared_.SpriteDY[k];
    }
    shared_.CometState[6] = 1;
}

void Visualization::Tick(const TickInput& input) {
    InitVisualization();
    const int group = input.viewType / 10;  // truncating, like the remainder
    const int variant = input.viewType % 10;
    DrawContext ctx{picture_, data_, random_, images_, shared_, input.playState, input.speed};
    switch (group) {
        case 0:
            DrawScope(ctx, scope_, variant);
            break;
        case 1:
            DrawLevelMeter(ctx, variant);
            break;
        case 2:
            DrawSprites(ctx, sprites_, variant);
            break;
        case 3:
            DrawSpectrumBars(ctx, spectrum_, variant);
            break;
        case 4:
            DrawSpectrumFlames(ctx, variant);
            break;
        case 5:
            DrawPictureModes(ctx, pictures_, variant);
            break;
        default:
            break;  // no such group: the picture keeps its image
    }
}

}  // namespace quorvex::visual
