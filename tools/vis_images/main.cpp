// Draws the visualization's fixed images and writes them as PNG files:
//   vis_images <folder>
// picture2.png (galaxy), picture3.png / picture12.png (blue / red glow
// frames), picture4.png (dancer poses), picture7.png (colour ramp),
// picture9.png (digits). The output is deterministic.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

int C255(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Five 10 x 10 glow frames: frame 0 a 2-pixel core, frame 4 filling it.
QImage GlowStrip(bool red) {
    QImage img = Blank(50, 10);
    for (int f = 0; f < 5; ++f) {
        const double radius = 1.2 + 0.95 * f;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const double d = std::hypot(x - 4.5, y - 4.5);
                const double g = std::max(0.0, 1.0 - d / radius);
                if (g <= 0) continue;
                const double hot = std::pow(g, 0.6), mid = g * g * 0.85, white = g * g * g * 0.8;
                const int main = C255(hot), second = C255(mid), third = C255(white);
                img.setPixel(10 * f + x, y,
                             red ? qRgb(main, third, second) : qRgb(third, second, main));
            }
        }
    }
    return img;
}

// A green two-armed spiral galaxy seen at a slant, with a few stars.
QImage Galaxy() {
    QImage img = Blank(100, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            const double u = (x - 49.5) / 44.0, v = (y - 14.5) / 13.0;
            const double r = std::hypot(u, v);
            const double theta = std::atan2(v, u);
            double arms = 0;
            for (int arm = 0; arm < 2; ++arm) {
                const double want = 2.6 * std::log(r + 0.05) + arm * kPi;
                double diff = std::remainder(theta - want, 2 * kPi);
                arms += std::exp(-diff * diff / 0.35);
            }
            const double b = std::exp(-r * r / 0.012) +
                             0.75 * arms * std::exp(-r * 1.7) * (r > 0.06) +
                             0.25 * std::exp(-r * r / 0.08);
            img.setPixel(x, y, qRgb(C255(b * 0.30), C255(b), C255(b * 0.40)));
        }
    }
    unsigned seed = 12345;
    for (int s = 0; s < 28; ++s) {
        seed = seed * 1103515245u + 12345u;
        const int x = (seed >> 8) % 100;
        seed = seed * 1103515245u + 12345u;
        const int y = (seed >> 8) % 30;
        seed = seed * 1103515245u + 12345u;
        const int level = 90 + (seed >> 8) % 120;
        const QRgb old = img.pixel(x, y);
        img.setPixel(x, y,
                     qRgb(std::max(qRed(old), level / 2), std::max(qGreen(old), level),
                          std::max(qBlue(old), level / 2)));
    }
    return img;
}

// One dancer pose in the 20 x 24 cell at (ox, oy). Poses come in pairs: an
// even pose whose energy grows with its index and the odd swing after it.
void DrawDancer(QPainter& p, int ox, int oy, int pose, bool mirror) {
    const int energy = pose / 2;  // 0 calm, 1 lively, 2 wild
    const bool swing = pose % 2 != 0;
    const double side = (swing ? -1.0 : 1.0) * (mirror ? -1.0 : 1.0);
    auto pt = [&](double x, double y) { return QPointF(ox + 10 + x * (mirror ? -1 : 1), oy + y); };
    const double hip_y = 15.0 - energy * 0.5, neck_y = 7.0;
    const double lean = side * (0.5 + energy * 0.8);
    QPen pen(QColor(40, 255, 80));
    pen.setWidthF(2.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // head and body
    p.setBrush(QColor(40, 255, 80));
    p.drawEllipse(pt(lean * 1.3, 3.6), 2.4, 2.4);
    p.setBrush(Qt::NoBrush);
    p.drawLine(pt(lean, neck_y), pt(0, hip_y));
    // arms: raised higher with more energy, alternating
    const double up = 2.0 + energy * 2.5;
    p.drawLine(pt(lean, neck_y + 1), pt(lean - 5, neck_y + 3 - (swing ? up : up * 0.4)));
    p.drawLine(pt(lean, neck_y + 1), pt(lean + 5, neck_y + 3 - (swing ? up * 0.4 : up)));
    // legs: wider steps, one knee lifted
    const double step = 2.5 + energy * 1.2;
    const double lift = swing ? 1.5 + energy * 1.5 : 0;
    p.drawLine(pt(0, hip_y), pt(-step, 23 - lift));
    p.drawLine(pt(0, hip_y), pt(step, 23 - (swing ? 0 : 1.0 + energy * 1.5)));
}

QImage Dancers() {
    QImage img = Blank(120, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int row = 0; row < 2; ++row) {
        for (int pose = 0; pose < 6; ++pose) DrawDancer(p, 20 * pose, 24 * row, pose, row == 1);
    }
    p.end();
    return img;
}

// Seven-segment digits 0-9, green, each 20 x 20.
QImage Digits() {
    static const char* const kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    QImage img = Blank(20, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int d = 0; d < 10; ++d) {
        const int oy = 20 * d;
        auto seg = [&](char s, const QColor& color) {
            QRect r;
            switch (s) {
                case 'a':
                    r = QRect(6, oy + 2, 8, 2);
                    break;
                case 'b':
                    r = QRect(14, oy + 3, 2, 7);
                    break;
                case 'c':
                    r = QRect(14, oy + 10, 2, 7);
                    break;
                case 'd':
                    r = QRect(6, oy + 16, 8, 2);
                    break;
                case 'e':
                    r = QRect(4, oy + 10, 2, 7);
                    break;
                case 'f':
                    r = QRect(4, oy + 3, 2, 7);
                    break;
                default:
                    r = QRect(6, oy + 9, 8, 2);
                    break;
            }
            p.fillRect(r, color);
        };
        for (char s : QByteArray("abcdefg")) seg(s, QColor(0, 34, 10));
        for (const char* s = kSegments[d]; *s; ++s) seg(*s, QColor(30, 255, 70));
    }
    p.end();
    return img;
}

// The vertical ramp: red (rows 0-1) to yellow (10), green (16-18), cyan
// (22), blue, dark blue at row 29.
QImage Ramp() {
    QImage img = Blank(1, 30);
    for (int row = 0; row < 30; ++row) {
        double r = 0, g = 0, b = 0;
        if (row <= 1) {
            r = 1;
        } else if (row <= 10) {
            r = 1;
            g = (row - 1) / 9.0;
        } else if (row <= 16) {
            r = (16 - row) / 6.0;
            g = 1;
        } else if (row <= 18) {
            g = 1;
        } else if (row <= 22) {
            g = 1;
            b = (row - 18) / 4.0;
        } else if (row <= 26) {
            g = (26 - row) / 4.0;
            b = 1;
        } else {
            b = 1 - (row - 26) * 0.125;
        }
        img.setPixel(0, row, qRgb(C255(r), C255(g), C255(b)));
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vis_images <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "vis_images: cannot create %s\n", argv[1]);
        return 1;
    }
    const struct {
        const char* name;
        QImage image;
    } outputs[] = {{"picture2.png", Galaxy()},  {"picture3.png", GlowStrip(false)},
                   {"picture4.png", Dancers()}, {"picture7.png", Ramp()},
                   {"picture9.png", Digits()},  {"picture12.png", GlowStrip(true)}};
    for (const auto& out : outputs) {
        if (!out.image.save(dir.filePath(QString::fromLatin1(out.name)), "PNG")) {
            std::fprintf(stderr, "vis_images: cannot write %s\n", out.name);
            return 1;
        }
    }
    return 0;
}
