// Fixture pieces for the visualization tests: scripted data, readable test
// images that reveal where each copied pixel came from, and text pictures.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/random_source.h"
#include "visual/visualization.h"

namespace quorvex::visual::testing {

// An application for fonts (TextOutA) and widgets; created once per test
// binary.
inline void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "visual_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

struct ScriptedData : VisualDataSource {
    Channels wave;
    Channels spectrum;
    int waveCalls = 0;
    int spectrumCalls = 0;
    void GetWave(int32_t* l, int32_t* r) override {
        ++waveCalls;
        std::copy(wave.L.begin(), wave.L.end(), l);
        std::copy(wave.R.begin(), wave.R.end(), r);
    }
    void GetSpectrum(int32_t* l, int32_t* r) override {
        ++spectrumCalls;
        std::copy(spectrum.L.begin(), spectrum.L.end(), l);
        std::copy(spectrum.R.begin(), spectrum.R.end(), r);
    }
    void SetWave(int32_t l, int32_t r) {
        wave.L.fill(l);
        wave.R.fill(r);
    }
    void SetSpectrum(int32_t l, int32_t r) {
        spectrum.L.fill(l);
        spectrum.R.fill(r);
    }
};

// Test images: each glow frame f and each digit/dancer cell carries one
// marker pixel at its top-left corner (blue (f+1)*10 in Picture3, red in
// Picture12, green d+1 in Picture9, green 10*frame+row+1 in Picture4);
// the galaxy pixel (x, y) is RGB(x, y, 7); ramp row r is RGB(r + 1, 0, 200).
inline VisualImages TestImages() {
    VisualImages im;
    auto blank = [](int w, int h) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::black);
        return i;
    };
    im.Picture3 = blank(50, 10);
    im.Picture12 = blank(50, 10);
    for (int f = 0; f < 5; ++f) {
        im.Picture3.setPixel(10 * f, 0, qRgb(0, 0, (f + 1) * 10));
        im.Picture12.setPixel(10 * f, 0, qRgb((f + 1) * 10, 0, 0));
    }
    im.Picture9 = blank(20, 200);
    for (int d = 0; d < 10; ++d) im.Picture9.setPixel(0, 20 * d, qRgb(0, d + 1, 0));
    im.Picture4 = blank(120, 48);
    for (int row = 0; row < 2; ++row) {
        for (int n = 0; n < 6; ++n)
            im.Picture4.setPixel(20 * n, 24 * row, qRgb(0, 10 * n + row + 1, 0));
    }
    im.Picture2 = blank(100, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) im.Picture2.setPixel(x, y, qRgb(x, y, 7));
    }
    im.Picture7 = blank(1, 30);
    for (int r = 0; r < 30; ++r) im.Picture7.setPixel(0, r, qRgb(r + 1, 0, 200));
    return im;
}

// Text picture: '.' black, '#' any other colour.
inline std::string Picture(const platform::Canvas& c) {
    std::string s;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) s += c.Pixel(x, y) == 0xff000000u ? '.' : '#';
        s += '\n';
    }
    return s;
}

struct Lit {
    int x, y;
    QRgb color;
    bool operator==(const Lit& o) const { return x == o.x && y == o.y && color == o.color; }
};
inline std::ostream& operator<<(std::ostream& os, const Lit& l) {
    return os << "(" << l.x << "," << l.y << " #" << std::hex << (l.color & 0xffffff) << std::dec
              << ")";
}

// The non-black pixels in reading order.
inline std::vector<Lit> LitPixels(const platform::Canvas& c) {
    std::vector<Lit> v;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            if (c.Pixel(x, y) != 0xff000000u) v.push_back({x, y, c.Pixel(x, y)});
        }
    }
    return v;
}

inline QRgb Opaque(int r, int g, int b) { return qRgb(r, g, b); }

// A Visualization over an 85 x 30 picture with test images, scripted
// data and a scripted random source.
class VisFixture : public ::testing::Test {
  protected:
    VisFixture()
        : picture(85, 30), images(TestImages()), random(7), vis(picture, data, random, images) {
        EnsureGuiApp();
        Visualization::PreparePicture(picture);
        random.Script(std::vector<double>(36, 0.0));  // InitVisualization's draws
        vis.InitVisualization();
    }
    void Tick(int viewType, int playState = 1, int speed = 0) {
        vis.Tick({viewType, playState, speed});
    }
    // Fills the picture with a pattern so that "untouched" is visible.
    void Scribble() {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 85; ++x) picture.SetPixelV(x, y, qRgb(x, y, 99));
        }
    }
    bool IsScribble() const {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 85; ++x) {
                if (picture.Pixel(x, y) != Opaque(x, y, 99)) return false;
            }
        }
        return true;
    }
    bool IsBlack() const { return LitPixels(picture).empty(); }

    platform::Canvas picture;
    ScriptedData data;
    VisualImages images;
    platform::RandomSource random;
    Visualization vis;
};

}  // namespace quorvex::visual::testing
