#include "mainwindow/skin_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace quorvex::mainwindow {

SkinStyle::SkinStyle() = default;

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool box = element == PE_IndicatorCheckBox;
    if (!box && element != PE_IndicatorRadioButton) return;
    const QPalette& pal = option->palette;
    if (pal.color(QPalette::Window).lightness() >= 128) return;  // the usual rim shows
    // Two thirds of the way from the window to its text: seen, but quieter
    // than the text.
    const QColor text = pal.color(QPalette::WindowText), ground = pal.color(QPalette::Window);
    QColor rim((2 * text.red() + ground.red()) / 3, (2 * text.green() + ground.green()) / 3,
               (2 * text.blue() + ground.blue()) / 3);
    if (!(option->state & State_Enabled)) rim.setAlpha(110);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(rim, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (box)
        painter->drawRoundedRect(r, 1.5, 1.5);
    else
        painter->drawEllipse(r);
    painter->restore();
}

void UseSkinStyle() {
    if (dynamic_cast<SkinStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new SkinStyle);
}

}  // namespace quorvex::mainwindow
