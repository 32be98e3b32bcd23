// The desktop's own style with the rims of check boxes and radio buttons
// kept visible on a dark skin's palette (the usual rim, a shade darker than
// the window, vanishes there).
#pragma once

#include <QProxyStyle>

namespace quorvex::mainwindow {

class SkinStyle : public QProxyStyle {
  public:
    SkinStyle();  // over the desktop's default style
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Puts SkinStyle in place once for the whole program.
void UseSkinStyle();

}  // namespace quorvex::mainwindow
