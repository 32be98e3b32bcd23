// Drawing helpers for the skin generator: panels, glyphs and buttons.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>

namespace skingen {

struct Theme {
    QColor bodyTop, bodyBottom, edge, lcd, lcdEdge, text, dim, accent, glyph, buttonTop,
        buttonBottom, pressedTop, pressedBottom, pressedGlyph;
};

enum class Glyph {
    PlayStop,
    Pause,
    Back,
    Next,
    Low,
    High,
    Double,  // transport
    List,
    Options,
    Tag,
    Convert,
    Help,
    Tray,
    Close  // window buttons
};

QImage NewImage(int w, int h, const QColor& fill = Qt::black);
void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& colour);
// A button face with its glyph over under (the background it sits on, of
// the button's size); pressed faces are darker, inset and lit. Faces of at
// most 14 pixels' height get pixel-drawn glyphs, sharp at 1x.
QImage ButtonFace(const Theme& t, Glyph g, const QImage& under, bool pressed, bool round);
// Inset display area (an LCD well).
void DrawWell(QPainter& p, const QRect& r, const Theme& t, int radius);
void DrawCaption(QPainter& p, const QPoint& at, const QString& text, int pixelSize,
                 const QColor& colour, bool bold = false);
// The region file bytes for an outline: a 32-byte header, then rectangles.
QByteArray RegionFileBytes(const QRegion& region);

}  // namespace skingen
