// Shows a Canvas 1:1 and reports mouse releases on it.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/canvas.h"

namespace quorvex::platform {

class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    // The canvas must outlive the widget; its refresh shows the new frame.
    explicit CanvasWidget(Canvas& canvas, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    Canvas& canvas() { return canvas_; }
    QSize sizeHint() const override;
    // Frames put straight into the window's backing store (the rest were
    // repainted through Qt).
    int DirectFrames() const { return directFrames_; }

  signals:
    // Every mouse button release, with the button and the position.
    void mouseReleased(Qt::MouseButton button, QPoint pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Copies the pixels that changed since the window last got them into
    // the window's backing store and flushes that rectangle; false when the
    // widget has to be repainted instead (another platform, a scaled
    // screen, something drawn over the picture, a backing store of another
    // pixel format).
    bool PushChanged();
    // Whether the picture shows whole and uncovered; its place in top then.
    bool ShowsWhole(const QWidget* top, QPoint* origin) const;
    // The smallest rectangle holding every pixel that differs from shown_.
    QRect Changed() const;
    void NoteShown(const QRect& area);
    void Forget(const QRect& area);

    Canvas& canvas_;
    const bool direct_;  // the X platform
    // What the window holds of the picture; transparent (never a picture
    // pixel) where it holds nothing yet.
    QImage shown_;
    int directFrames_ = 0;
};

}  // namespace quorvex::platform
