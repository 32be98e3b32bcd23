#include "about/about_animation.h"

#include <cmath>

#include "visual/vis_math.h"

namespace quorvex::about {

namespace {

constexpr float kPiSingle = 3.1415927f;

}  // namespace

AboutAnimation::AboutAnimation(platform::Canvas& picture, const QImage& sprites)
    : picture_(picture), sprites_(sprites) {}

void AboutAnimation::PreparePicture(platform::Canvas& picture) {
    platform::EnsureJapaneseFontSubstitutes();
    picture.SetBackColor(0xff000000u);
    picture.SetForeColor(0xff000000u);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPointSizeF(15.75);
    picture.SetFont(font);
}

bool AboutAnimation::Step() {
    using visual::Round;
    const double pi = kPiSingle;
    ++frame_;
    const bool running = frame_ <= kLastTick;
    angle_ = static_cast<float>(angle_ + pi / 10);
    if (angle_ > 2 * pi) angle_ = static_cast<float>(angle_ - 2 * pi);
    picture_.Clear();
    const int f = frame_;
    if (f <= 60) {
        const int d = (30 - f) * 2;
        const QString name = QStringLiteral("Quorvex");
        picture_.TextOutA(47 - d, f - 19, name);
        picture_.TextOutA(47 - d, 41 - f, name);
        picture_.TextOutA(47 + d, f - 19, name);
        picture_.TextOutA(47 + d, 41 - f, name);
        if (f <= 20) {
            picture_.SetForeColor(platform::Rgb(f * 4, f * 4, f * 10));
        } else if (f <= 40) {
            picture_.SetForeColor(
                platform::Rgb((f - 20) * 4 + 80, (f - 20) * 4 + 80, (f - 20) * 2 + 200));
        } else {
            picture_.SetForeColor(
                platform::Rgb(160 - (f - 40) * 8, 160 - (f - 40) * 8, 240 - (f - 40) * 12));
        }
    }
    if (f <= 40) {
        const int cx = Round(picture_.Width()) / 2 - 5, cy = Round(picture_.Height()) / 2 - 5;
        for (int k = 0; k <= 5; ++k) {
            const float a = static_cast<float>(k * pi / 3 + angle_);
            const int x = Round(std::cos(double{a}) * f * 1.5 + cx);
            const int y = Round(std::sin(double{a}) * f * 0.6 + cy);
            picture_.BitBlt(x, y, 10, 10, sprites_, (f / 10) * 10, 0,
                            platform::RasterOp::kSrcPaint);
        }
    }
    picture_.Refresh();
    return running;
}

}  // namespace quorvex::about
