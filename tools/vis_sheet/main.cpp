// vis_sheet: a contact sheet of the visualization display in all 30 modes
// while a generated track plays, the about box's animation half way, and
// the fixed images, written as one PNG (the about box is the real
// window, grabbed):
//   vis_sheet OUT.png [scale, default 3]
// The track is synthesised (bass, chords, a beat); each mode runs 60 ticks
// of 40 ms over it with the wave (samples scaled so that full scale reads
// 100) and a 512-point spectrum of the same moment.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <vector>

#include "about/about_animation.h"
#include "about/form_info.h"
#include "platform/canvas.h"
#include "platform/random_source.h"
#include "player/view_modes.h"
#include "visual/visualization.h"

namespace {

using namespace quorvex;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// A short loop of music-like sound, two channels.
std::vector<float> Track(int channel) {
    std::vector<float> s(kRate * 8);
    const double chord[3] = {220.0, 277.18, 329.63};
    for (size_t n = 0; n < s.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double beat = std::fmod(t, 0.5);
        double v = 0.35 * std::sin(2 * kPi * 55 * t) * std::exp(-beat * 6);
        for (int k = 0; k < 3; ++k) {
            v += 0.12 * std::sin(2 * kPi * chord[k] * (channel ? 1.003 : 1.0) * t + k);
        }
        v += 0.25 * std::sin(2 * kPi * 1760 * t) * std::exp(-std::fmod(t, 0.25) * 40);
        v *= 0.6 + 0.4 * std::sin(2 * kPi * 0.15 * t + channel);
        s[n] = static_cast<float>(v);
    }
    return s;
}

class TrackData : public visual::VisualDataSource {
  public:
    TrackData() : left_(Track(0)), right_(Track(1)) {
        for (int n = 0; n < 512; ++n) {
            window_[n] = 0.5 - 0.5 * std::cos(2 * kPi * n / 511);  // Hanning
            cos_[n] = std::cos(2 * kPi * n / 512);
            sin_[n] = std::sin(2 * kPi * n / 512);
        }
    }
    size_t pos = 0;
    void GetWave(int32_t* l, int32_t* r) override {
        for (int i = 0; i < visual::kBands; ++i) {
            l[i] = static_cast<int32_t>(std::lround(At(left_, pos + i) * 100));
            r[i] = static_cast<int32_t>(std::lround(At(right_, pos + i) * 100));
        }
    }
    void GetSpectrum(int32_t* l, int32_t* r) override {
        Spectrum(left_, l);
        Spectrum(right_, r);
    }

  private:
    static float At(const std::vector<float>& s, size_t i) { return s[i % s.size()]; }
    void Spectrum(const std::vector<float>& s, int32_t* out) const {
        double x[512];
        for (int n = 0; n < 512; ++n) x[n] = window_[n] * At(s, pos + n);
        for (int band = 0; band < visual::kBands; ++band) {
            double re = 0, im = 0;
            for (int n = 0; n < 512; ++n) {
                const int k = (band * n) & 511;
                re += x[n] * cos_[k];
                im -= x[n] * sin_[k];
            }
            out[band] = static_cast<int32_t>(std::lround(std::hypot(re, im) * 3));
        }
    }
    double window_[512], cos_[512], sin_[512];
    std::vector<float> left_, right_;
};

QImage Scaled(const QImage& img, int scale) {
    return img.scaled(img.width() * scale, img.height() * scale, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vis_sheet OUT.png [scale]\n");
        return 2;
    }
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const visual::VisualImages images = visual::LoadVisualImages();
    platform::Canvas picture(visual::kPictureWidth, visual::kPictureHeight);
    visual::Visualization::PreparePicture(picture);
    platform::RandomSource random(2026);
    TrackData data;
    visual::Visualization vis(picture, data, random, images);
    vis.InitVisualization();

    const int cellW = 85 * scale + 12, cellH = 30 * scale + 26;
    const int width = 7 * cellW + 12;
    const int height = 6 * cellH + std::max(44 * scale, 260) + 30 + 48 * scale + 40;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(48, 48, 56));
    QPainter p(&sheet);
    p.setPen(QColor(220, 220, 230));
    QFont label("DejaVu Sans");
    label.setPixelSize(12);
    p.setFont(label);
    for (int group = 0; group <= 5; ++group) {
        for (int variant = 0; variant < player::VariantCount(group); ++variant) {
            const int mode = group * 10 + variant;
            picture.Clear();
            for (int tick = 0; tick < 60; ++tick) {
                data.pos += kRate * 40 / 1000;
                vis.Tick({mode, 1, 3});
            }
            const int x = 12 + variant * cellW, y = 8 + group * cellH;
            p.drawText(x, y + 12, QStringLiteral("ViewType %1").arg(mode));
            p.drawImage(x, y + 18, Scaled(picture.Image(), scale));
        }
    }
    int y = 8 + 6 * cellH;
    p.drawText(12, y + 12, QStringLiteral("About box, animation tick 25"));
    about::FormInfo form(images.Picture3);
    form.Timer1().stop();
    for (int i = 0; i < 25; ++i) form.Timer1Tick();
    form.adjustSize();
    const QImage window = form.grab().toImage();
    p.drawImage(12, y + 18, window);
    p.drawImage(24 + window.width(), y + 18, Scaled(form.picture().Image(), scale));
    y += std::max(window.height(), 44 * scale) + 30;
    p.drawText(12, y + 12, QStringLiteral("Picture2, 3, 12, 4, 9, 7"));
    int x = 12;
    for (const QImage* img :
         {&images.Picture2, &images.Picture3, &images.Picture12, &images.Picture4}) {
        p.drawImage(x, y + 18, Scaled(*img, scale));
        x += img->width() * scale + 12;
    }
    QImage digits = images.Picture9.copy(0, 0, 20, 200);
    QImage row(200, 20, QImage::Format_RGB32);
    for (int d = 0; d < 10; ++d) {
        QPainter rp(&row);
        rp.drawImage(20 * d, 0, digits.copy(0, 20 * d, 20, 20));
    }
    p.drawImage(x, y + 18, Scaled(row, 1 + scale / 2));
    x += 200 * (1 + scale / 2) + 12;
    p.drawImage(x, y + 18, Scaled(images.Picture7, scale * 2).scaled(12 * scale, 30 * scale));
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "vis_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
