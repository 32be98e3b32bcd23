// quorvex_icon_gen OUT_DIR: draws the application icon, a ring with a
// slanted tail (a "Q") around three level bars on a rounded square, as
// OUT_DIR/quorvex.svg and OUT_DIR/quorvex-<n>.png for n = 16 … 256. One
// description of the shapes feeds both, so the two stay alike; the output
// is the same on every run. The files are committed (tools/desktop/icons);
// run it again after a change.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>

namespace {

// The shapes, on a 256 × 256 canvas.
constexpr double kBack[4] = {16, 16, 224, 224};  // x, y, width, height
constexpr double kBackRadius = 48;
const char* const kBackTop = "#3d55e0";
const char* const kBackBottom = "#1b2160";
constexpr double kRing[3] = {124, 120, 66};  // centre, radius
constexpr double kRingWidth = 22;
const char* const kRingColour = "#ffffff";
constexpr double kTail[4] = {146, 154, 198, 184};  // from, to
constexpr double kTailWidth = 24;
const char* const kTailColour = "#ffb23e";
constexpr double kBars[3][4] = {{95, 104, 13, 32}, {118, 86, 13, 68}, {141, 98, 13, 44}};
constexpr double kBarRadius = 4;
const char* const kBarColour = "#7fe3ff";

QString Svg() {
    QString s;
    QTextStream out(&s);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"back\" x1=\"0\" y1=\"" << kBack[1] << "\" x2=\"0\" y2=\""
        << kBack[1] + kBack[3] << "\" gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << kBackTop << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << kBackBottom << "\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n"
        << "  <rect x=\"" << kBack[0] << "\" y=\"" << kBack[1] << "\" width=\"" << kBack[2]
        << "\" height=\"" << kBack[3] << "\" rx=\"" << kBackRadius << "\" fill=\"url(#back)\"/>\n"
        << "  <circle cx=\"" << kRing[0] << "\" cy=\"" << kRing[1] << "\" r=\"" << kRing[2]
        << "\" fill=\"none\" stroke=\"" << kRingColour << "\" stroke-width=\"" << kRingWidth << "\"/>\n"
        << "  <line x1=\"" << kTail[0] << "\" y1=\"" << kTail[1] << "\" x2=\"" << kTail[2]
        << "\" y2=\"" << kTail[3] << "\" stroke=\"" << kTailColour << "\" stroke-width=\""
        << kTailWidth << "\" stroke-linecap=\"round\"/>\n";
    for (const auto& b : kBars) {
        out << "  <rect x=\"" << b[0] << "\" y=\"" << b[1] << "\" width=\"" << b[2] << "\" height=\""
            << b[3] << "\" rx=\"" << kBarRadius << "\" fill=\"" << kBarColour << "\"/>\n";
    }
    out << "</svg>\n";
    return s;
}

QImage Png(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient back(0, kBack[1], 0, kBack[1] + kBack[3]);
    back.setColorAt(0, QColor(kBackTop));
    back.setColorAt(1, QColor(kBackBottom));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(kBack[0], kBack[1], kBack[2], kBack[3]), kBackRadius, kBackRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(kRingColour), kRingWidth));
    p.drawEllipse(QPointF(kRing[0], kRing[1]), kRing[2], kRing[2]);
    p.setPen(QPen(QColor(kTailColour), kTailWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kTail[0], kTail[1]), QPointF(kTail[2], kTail[3]));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kBarColour));
    for (const auto& b : kBars) p.drawRoundedRect(QRectF(b[0], b[1], b[2], b[3]), kBarRadius, kBarRadius);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_icon_gen OUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) return 1;
    QFile svg(dir + "/quorvex.svg");
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    svg.write(Svg().toUtf8());
    svg.close();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // No time stamp or gamma chunk: the same bytes on every run.
        QImage image = Png(size);
        image.setText(QString(), QString());
        if (!image.save(QStringLiteral("%1/quorvex-%2.png").arg(dir).arg(size), "PNG")) return 1;
    }
    return 0;
}
