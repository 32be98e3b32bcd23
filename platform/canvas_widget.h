// Shows a Canvas 1:1 and reports mouse releases on it.
#pragma once

#include <QWidget>

#include "platform/canvas.h"

namespace quorvex::platform {

class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    // The canvas must outlive the widget; its refresh repaints the widget.
    explicit CanvasWidget(Canvas& canvas, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    Canvas& canvas() { return canvas_; }
    QSize sizeHint() const override;
  signals:
    // Every mouse button release, with the button and the position.
    void mouseReleased(Qt::MouseButton button, QPoint pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Canvas& canvas_;
};

}  // namespace quorvex::platform
