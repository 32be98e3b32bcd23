#include "mainwindow/skin_palette.h"

#include <algorithm>
#include <cmath>

namespace quorvex::mainwindow {

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// want where it reads on ground, else black or white, whichever reads.
QColor Readable(const QColor& want, const QColor& ground) {
    if (want.isValid() && ContrastRatio(want, ground) >= 4.5) return want;
    return ContrastRatio(Qt::black, ground) >= ContrastRatio(Qt::white, ground) ? QColor(Qt::black)
                                                                                  : QColor(Qt::white);
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AverageColour(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage small = picture.convertToFormat(QImage::Format_RGB32)
                             .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.pixelColor(0, 0);
}

QPalette SkinPalette(const QColor& back, const QColor& text) {
    if (!back.isValid()) return {};
    const bool dark = Luminance(back) < 0.18;
    const QColor away = dark ? QColor(Qt::black) : QColor(Qt::white);
    const QColor toward = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor window = back;
    const QColor base = Mix(back, away, dark ? 0.35 : 0.7);
    const QColor button = Mix(back, toward, 0.12);
    const QColor highlight = Mix(Readable(text, base), base, 0.25);
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, const QColor& c) {
        for (auto g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, role, c);
    };
    set(QPalette::Window, window);
    set(QPalette::WindowText, Readable(text, window));
    set(QPalette::Base, base);
    set(QPalette::AlternateBase, Mix(base, window, 0.3));
    set(QPalette::Text, Readable(text, base));
    set(QPalette::Button, button);
    set(QPalette::ButtonText, Readable(text, button));
    set(QPalette::Highlight, highlight);
    set(QPalette::HighlightedText, Readable(base, highlight));
    set(QPalette::ToolTipBase, base);
    set(QPalette::ToolTipText, Readable(text, base));
    set(QPalette::PlaceholderText, Mix(Readable(text, base), base, 0.4));
    set(QPalette::Light, Mix(button, Qt::white, 0.4));
    set(QPalette::Midlight, Mix(button, Qt::white, 0.2));
    set(QPalette::Mid, Mix(button, Qt::black, 0.25));
    set(QPalette::Dark, Mix(button, Qt::black, 0.45));
    set(QPalette::Shadow, Mix(button, Qt::black, 0.7));
    set(QPalette::BrightText, Readable(Qt::red, window));
    set(QPalette::Link, Readable(highlight, base));
    // Greyed out: half way to the ground, still there to be seen.
    for (auto [role, ground] : {std::pair{QPalette::WindowText, window}, {QPalette::Text, base},
                                {QPalette::ButtonText, button}}) {
        p.setColor(QPalette::Disabled, role, Mix(p.color(QPalette::Active, role), ground, 0.45));
    }
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Highlight,
                      QPalette::HighlightedText, QPalette::AlternateBase, QPalette::Light,
                      QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    return p;
}

}  // namespace quorvex::mainwindow
