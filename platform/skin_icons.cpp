#include "platform/skin_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
#include <cmath>

namespace quorvex::platform {

namespace {

struct Inks {
    QColor line;    // strokes and solid parts
    QColor fill;    // the inside of a shape that has one
    QColor onFill;  // marks drawn on that fill
};

QPainterPath Disc(QPointF c, double r) {
    QPainterPath p;
    p.addEllipse(c, r, r);
    return p;
}

QPainterPath Gear() {
    QPainterPath teeth;
    const QPointF c(12, 12);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(10.4, 2.6, 3.2, 5), 0.8, 0.8);
        teeth.addPath(QTransform()
                          .translate(c.x(), c.y())
                          .rotate(45.0 * i)
                          .translate(-c.x(), -c.y())
                          .map(tooth));
    }
    return teeth.united(Disc(c, 6.6)).subtracted(Disc(c, 2.6));
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const double dir = to.x() > from.x() ? -1 : 1;
    p.drawLine(to, to + QPointF(4 * dir, -3.2));
    p.drawLine(to, to + QPointF(4 * dir, 3.2));
}

// The glyph in a 24 x 24 design square.
void DrawGlyph(QPainter& p, IconGlyph glyph, const Inks& ink) {
    QPen pen(ink.line, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case IconGlyph::Playlist:
            for (double y : {7.0, 12.0, 17.0}) {
                p.setBrush(ink.line);
                p.drawEllipse(QPointF(5.5, y), 1.4, 1.4);
                p.drawLine(QPointF(9.5, y), QPointF(19.5, y));
            }
            break;
        case IconGlyph::Lyrics:
            p.setBrush(ink.line);
            p.drawEllipse(QPointF(7.5, 17), 3, 2.3);
            p.drawLine(QPointF(10.2, 16.5), QPointF(10.2, 4.5));
            p.drawLine(QPointF(10.2, 4.5), QPointF(14.5, 7.5));
            p.drawLine(QPointF(14.5, 13), QPointF(20, 13));
            p.drawLine(QPointF(14.5, 17.5), QPointF(20, 17.5));
            break;
        case IconGlyph::Equalizer: {
            const double knobs[3] = {14, 7, 11};
            for (int i = 0; i < 3; ++i) {
                const double x = 6 + 6 * i;
                p.setPen(QPen(ink.line, 1.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(x, 3.5), QPointF(x, 20.5));
                p.setPen(QPen(ink.line, 1.2));
                p.setBrush(ink.fill);
                p.drawRoundedRect(QRectF(x - 2.8, knobs[i] - 1.8, 5.6, 3.6), 1, 1);
            }
            break;
        }
        case IconGlyph::Tags: {
            QPainterPath tag;
            tag.moveTo(3.5, 12);
            tag.lineTo(10.5, 5);
            tag.lineTo(20.5, 5);
            tag.lineTo(20.5, 19);
            tag.lineTo(10.5, 19);
            tag.closeSubpath();
            p.setPen(QPen(ink.line, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(ink.fill);
            p.drawPath(tag.subtracted(Disc({9.5, 12}, 1.8)));
            p.setPen(QPen(ink.onFill, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(13.5, 10), QPointF(18, 10));
            p.drawLine(QPointF(13.5, 14), QPointF(18, 14));
            break;
        }
        case IconGlyph::Options:
            p.setPen(Qt::NoPen);
            p.setBrush(ink.line);
            p.drawPath(Gear());
            break;
        case IconGlyph::Converter:
            Arrow(p, {4, 8}, {20, 8});
            Arrow(p, {20, 16}, {4, 16});
            break;
        case IconGlyph::Jump:  // a magnifier
            p.setPen(QPen(ink.line, 2));
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.setPen(QPen(ink.line, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
            break;
        case IconGlyph::About:
            p.setPen(QPen(ink.line, 1.8));
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.setPen(Qt::NoPen);
            p.setBrush(ink.line);
            p.drawEllipse(QPointF(12, 7.5), 1.5, 1.5);
            p.drawRoundedRect(QRectF(10.8, 10.5, 2.4, 7.5), 1, 1);
            break;
        case IconGlyph::ListA:
        case IconGlyph::ListB:
        case IconGlyph::ListC: {
            p.setPen(QPen(ink.line, 1.2));
            p.setBrush(ink.fill);
            p.drawRoundedRect(QRectF(2.5, 3.5, 19, 17), 3, 3);
            p.setPen(QPen(ink.onFill, 1.5, Qt::SolidLine, Qt::RoundCap));
            for (double y : {8.5, 12.0, 15.5}) p.drawLine(QPointF(13, y), QPointF(18.5, y));
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
            const int letter = static_cast<int>(glyph) - static_cast<int>(IconGlyph::ListA);
            p.drawText(QRectF(3.5, 4, 9, 16), Qt::AlignCenter, QString(QChar('A' + letter)));
            break;
        }
        case IconGlyph::Cd:
            p.setPen(QPen(ink.line, 1.4));
            p.setBrush(ink.fill);
            p.drawPath(Disc({12, 12}, 9.5).subtracted(Disc({12, 12}, 2)));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink.onFill, 1.2));
            p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
            break;
        case IconGlyph::Folder: {
            QPainterPath folder;
            folder.moveTo(2.5, 7);
            folder.lineTo(2.5, 5.5);
            folder.quadTo(2.5, 4.5, 3.5, 4.5);
            folder.lineTo(9, 4.5);
            folder.lineTo(11, 7);
            folder.lineTo(20.5, 7);
            folder.quadTo(21.5, 7, 21.5, 8);
            folder.lineTo(21.5, 19);
            folder.quadTo(21.5, 20, 20.5, 20);
            folder.lineTo(3.5, 20);
            folder.quadTo(2.5, 20, 2.5, 19);
            folder.closeSubpath();
            p.setPen(QPen(ink.line, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(ink.fill);
            p.drawPath(folder);
            p.setPen(QPen(ink.onFill, 1.2));
            p.drawLine(QPointF(3, 10), QPointF(21, 10));
            break;
        }
    }
}

QPixmap Canvas(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap WindowPicture(IconGlyph glyph, const QPalette& palette, int size) {
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor mark = palette.color(QPalette::Active, QPalette::HighlightedText);
    QLinearGradient shade(0, 1, 0, 23);
    shade.setColorAt(0, accent.lighter(125));
    shade.setColorAt(1, accent.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    // The glyph a little smaller, inside the square.
    p.translate(12, 12);
    p.scale(0.8, 0.8);
    p.translate(-12, -12);
    DrawGlyph(p, glyph, {mark, accent.darker(130), mark});
    return pm;
}

}  // namespace

QIcon WindowIcon(IconGlyph glyph, const QPalette& palette) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(WindowPicture(glyph, palette, size));
    return icon;
}

QPixmap ToolPicture(IconGlyph glyph, const QPalette& palette, int size) {
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    DrawGlyph(p, glyph,
              {palette.color(QPalette::Active, QPalette::ButtonText),
               palette.color(QPalette::Active, QPalette::Highlight),
               palette.color(QPalette::Active, QPalette::HighlightedText)});
    return pm;
}

QIcon ToolIcon(IconGlyph glyph, const QPalette& palette) {
    QIcon icon(ToolPicture(glyph, palette, 24));
    icon.addPixmap(ToolPicture(glyph, palette, 48));
    return icon;
}

}  // namespace quorvex::platform
