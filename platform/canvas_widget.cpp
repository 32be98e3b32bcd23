#include "platform/canvas_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvex::platform {

CanvasWidget::CanvasWidget(Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setFixedSize(canvas_.Width(), canvas_.Height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At once, in the tick that drew it: no posted event and no extra pass
    // of the event loop per frame.
    canvas_.SetRefreshHook([this] { repaint(); });
}

CanvasWidget::~CanvasWidget() { canvas_.SetRefreshHook(nullptr); }

QSize CanvasWidget::sizeHint() const { return {canvas_.Width(), canvas_.Height()}; }

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On a screen with a pixel ratio of 2 or 3 each canvas pixel is a crisp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, canvas_.Image());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quorvex::platform
