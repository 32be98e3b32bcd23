#include "skin_painter.h"

#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace skingen {

QImage NewImage(int w, int h, const QColor& fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

namespace {
QPolygonF Triangle(QPointF a, QPointF b, QPointF c) { return QPolygonF({a, b, c}); }
}  // namespace

void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPointF c = box.center();
    const double s = std::min(box.width(), box.height());
    const double h = s * 0.5;  // half extent of the glyph
    QPen line(colour, std::max(1.2, s / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto text = [&](const QString& t, double px) {
        QFont f("DejaVu Sans");
        f.setPixelSize(static_cast<int>(px));
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, t);
    };
    switch (g) {
        case Glyph::PlayStop:
            // Within the box: the triangle on the left half, the square on the right.
            p.drawPolygon(Triangle({c.x() - h * 0.95, c.y() - h * 0.6},
                                   {c.x() - h * 0.95, c.y() + h * 0.6}, {c.x() - h * 0.05, c.y()}));
            p.drawRect(QRectF(c.x() + h * 0.1, c.y() - h * 0.45, h * 0.85, h * 0.9));
            break;
        case Glyph::Pause:
            p.drawRect(QRectF(c.x() - h * 0.6, c.y() - h * 0.65, h * 0.4, h * 1.3));
            p.drawRect(QRectF(c.x() + h * 0.2, c.y() - h * 0.65, h * 0.4, h * 1.3));
            break;
        case Glyph::Back:
            p.drawRect(QRectF(c.x() - h * 1.0, c.y() - h * 0.6, h * 0.22, h * 1.2));
            p.drawPolygon(Triangle({c.x() - h * 0.75, c.y()}, {c.x(), c.y() - h * 0.6},
                                   {c.x(), c.y() + h * 0.6}));
            p.drawPolygon(Triangle({c.x(), c.y()}, {c.x() + h * 0.75, c.y() - h * 0.6},
                                   {c.x() + h * 0.75, c.y() + h * 0.6}));
            break;
        case Glyph::Next:
            p.drawPolygon(Triangle({c.x() - h * 0.75, c.y() - h * 0.6},
                                   {c.x() - h * 0.75, c.y() + h * 0.6}, {c.x(), c.y()}));
            p.drawPolygon(Triangle({c.x(), c.y() - h * 0.6}, {c.x(), c.y() + h * 0.6},
                                   {c.x() + h * 0.75, c.y()}));
            p.drawRect(QRectF(c.x() + h * 0.78, c.y() - h * 0.6, h * 0.22, h * 1.2));
            break;
        case Glyph::Low:
            text(QString::fromUtf8("P↓"), s * 0.62);
            break;
        case Glyph::High:
            text(QString::fromUtf8("P↑"), s * 0.62);
            break;
        case Glyph::Double:
            text(QString::fromUtf8("×2"), s * 0.62);
            break;
        case Glyph::List:
            p.setPen(line);
            for (int i = -1; i <= 1; ++i)
                p.drawLine(QPointF(c.x() - h * 0.8, c.y() + i * h * 0.55),
                           QPointF(c.x() + h * 0.8, c.y() + i * h * 0.55));
            break;
        case Glyph::Options:
            p.setPen(line);
            for (int i = -1; i <= 1; ++i) {
                const double y = c.y() + i * h * 0.6;
                p.drawLine(QPointF(c.x() - h * 0.85, y), QPointF(c.x() + h * 0.85, y));
            }
            p.setPen(Qt::NoPen);
            for (int i = -1; i <= 1; ++i) {
                const double x = c.x() + (i == 0 ? h * 0.35 : -h * 0.3 * i);
                p.drawEllipse(QPointF(x, c.y() + i * h * 0.6), h * 0.22, h * 0.22);
            }
            break;
        case Glyph::Tag: {
            QPainterPath path;
            path.moveTo(c.x() - h * 0.85, c.y() - h * 0.55);
            path.lineTo(c.x() + h * 0.35, c.y() - h * 0.55);
            path.lineTo(c.x() + h * 0.9, c.y());
            path.lineTo(c.x() + h * 0.35, c.y() + h * 0.55);
            path.lineTo(c.x() - h * 0.85, c.y() + h * 0.55);
            path.closeSubpath();
            path.addEllipse(QPointF(c.x() + h * 0.25, c.y()), h * 0.16, h * 0.16);
            p.drawPath(path);
            break;
        }
        case Glyph::Convert:
            p.setPen(line);
            p.drawLine(QPointF(c.x() - h * 0.8, c.y() - h * 0.35),
                       QPointF(c.x() + h * 0.8, c.y() - h * 0.35));
            p.drawLine(QPointF(c.x() + h * 0.4, c.y() - h * 0.7),
                       QPointF(c.x() + h * 0.8, c.y() - h * 0.35));
            p.drawLine(QPointF(c.x() + h * 0.8, c.y() + h * 0.35),
                       QPointF(c.x() - h * 0.8, c.y() + h * 0.35));
            p.drawLine(QPointF(c.x() - h * 0.4, c.y() + h * 0.7),
                       QPointF(c.x() - h * 0.8, c.y() + h * 0.35));
            break;
        case Glyph::Help:
            text("?", s * 0.9);
            break;
        case Glyph::Tray:
            p.drawRect(QRectF(c.x() - h * 0.7, c.y() + h * 0.35, h * 1.4, h * 0.3));
            break;
        case Glyph::Close:
            p.setPen(line);
            p.drawLine(QPointF(c.x() - h * 0.55, c.y() - h * 0.55),
                       QPointF(c.x() + h * 0.55, c.y() + h * 0.55));
            p.drawLine(QPointF(c.x() - h * 0.55, c.y() + h * 0.55),
                       QPointF(c.x() + h * 0.55, c.y() - h * 0.55));
            break;
    }
    p.restore();
}

namespace {

// 9 x 7 pixel glyphs of the window buttons, '#' set.
const char* const kPixelGlyphs[7][7] = {
    {"#.#######", ".........", "#.#######", ".........", "#.#######", ".........", "........."},
    {".###.....", "#########", ".###.....", ".........", ".....###.", "#########", ".....###."},
    {"######...", "#....##..", "#.##..##.", "#.##...##", "#.....##.", "#....##..", "######..."},
    {".....#...", ".....##..", "########.", "#########", "########.", ".....##..", ".....#..."},
    {"..#####..", ".##...##.", "......##.", "....###..", "...##....", ".........", "...##...."},
    {".........", ".........", ".........", ".........", ".........", ".#######.", ".#######."},
    {"##.....##", ".##...##.", "..##.##..", "...###...", "..##.##..", ".##...##.", "##.....##"},
};

// The glyph centred in box, each set pixel one pixel square.
void DrawPixelGlyph(QPainter& p, int index, const QRectF& box, const QColor& colour) {
    const int left = static_cast<int>(std::floor(box.center().x() - 4.5 + 0.5));
    const int top = static_cast<int>(std::floor(box.center().y() - 3.5 + 0.5));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (kPixelGlyphs[index][y][x] == '#') p.fillRect(QRect(left + x, top + y, 1, 1), colour);
        }
    }
    p.restore();
}

}  // namespace

QImage ButtonFace(const Theme& t, Glyph g, const QImage& under, bool pressed, bool round) {
    // The face is drawn over the background it covers, so the corners blend in.
    QImage img = under.convertToFormat(QImage::Format_RGB32);
    const QSize size = img.size();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    grad.setColorAt(0, pressed ? t.pressedTop : t.buttonTop);
    grad.setColorAt(1, pressed ? t.pressedBottom : t.buttonBottom);
    p.setBrush(grad);
    p.setPen(QPen(t.edge, 1));
    const double radius = round ? std::min(r.width(), r.height()) / 2 : 3;
    p.drawRoundedRect(r, radius, radius);
    if (!pressed) {
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1),
                   QPointF(r.right() - radius, r.top() + 1));
    }
    const QPointF shift(pressed ? 0.5 : 0, pressed ? 1 : 0);
    const QColor ink = pressed ? t.pressedGlyph : t.glyph;
    const int window = static_cast<int>(g) - static_cast<int>(Glyph::List);
    if (window >= 0 && size.height() <= 14) {
        DrawPixelGlyph(p, window, QRectF(img.rect()).translated(pressed ? 1 : 0, pressed ? 1 : 0), ink);
        return img;
    }
    // A round face keeps its glyph inside the circle's inscribed square.
    const double inset = round ? std::min(r.width(), r.height()) * (1 - 1 / std::sqrt(2.0)) / 2 + 1 : 3;
    const QRectF glyphBox = r.adjusted(inset, inset, -inset, -inset).translated(shift);
    DrawGlyph(p, g, glyphBox, ink);
    return img;
}

void DrawWell(QPainter& p, const QRect& r, const Theme& t, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(t.lcdEdge, 1));
    p.setBrush(t.lcd);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

void DrawCaption(QPainter& p, const QPoint& at, const QString& text, int pixelSize,
                 const QColor& colour, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(at, text);
}

QByteArray RegionFileBytes(const QRegion& region) {
    QByteArray out;
    auto put = [&out](qint32 v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    };
    const int count = static_cast<int>(region.rectCount());
    const QRect bound = region.boundingRect();
    put(32);
    put(1);
    put(count);
    put(16 * count);
    put(bound.left());
    put(bound.top());
    put(bound.right() + 1);
    put(bound.bottom() + 1);
    for (const QRect& r : region) {
        put(r.left());
        put(r.top());
        put(r.right() + 1);
        put(r.bottom() + 1);
    }
    return out;
}

}  // namespace skingen
