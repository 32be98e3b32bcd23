// The skin's seek bar (Picture6) and volume bar (Picture10): picture panels
// that own their gestures and say what the user asks for.
#pragma once

#include "mainwindow/skin_widgets.h"

namespace quorvex::mainwindow {

class SeekBar : public PicturePanel {
    Q_OBJECT
  public:
    using PicturePanel::PicturePanel;

  signals:
    // A left press at x of the bar's width.
    void seekRequested(int x, int width);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class VolumeBar : public PicturePanel {
    Q_OBJECT
  public:
    using PicturePanel::PicturePanel;

  signals:
    // A left press, or a move with the left button held, at height y of
    // the bar's height.
    void levelDragged(int y, int height);
    // The left button let go.
    void dragEnded();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace quorvex::mainwindow
