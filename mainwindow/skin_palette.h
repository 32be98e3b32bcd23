// The look of the secondary windows taken from the skin in use: a palette
// built from the skin's background and title colours, every text colour in
// it readable on its ground.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

namespace quorvex::mainwindow {

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
// The average colour of a picture (the skin's background bitmap); invalid
// for an empty one.
QColor AverageColour(const QImage& picture);
// The palette for a skin whose background is back and whose title text is
// text: windows on back, fields a step away from it, the text colour kept
// where it reads well (contrast 4.5 or more) and black or white otherwise.
QPalette SkinPalette(const QColor& back, const QColor& text);

}  // namespace quorvex::mainwindow
