#include "platform/canvas_widget.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cstring>

namespace quorvex::platform {

namespace {

const QRgb* Row(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// Rows of area from the picture into dst at (x, y).
void CopyArea(const QImage& src, const QRect& area, QImage& dst, int x, int y) {
    const size_t bytes = static_cast<size_t>(area.width()) * sizeof(QRgb);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        std::memcpy(reinterpret_cast<QRgb*>(dst.scanLine(y + row - area.top())) + x,
                    Row(src, row) + area.left(), bytes);
    }
}

}  // namespace

CanvasWidget::CanvasWidget(Canvas& canvas, QWidget* parent)
    : QWidget(parent),
      canvas_(canvas),
      direct_(QGuiApplication::platformName() == QLatin1String("xcb")),
      shown_(canvas.Width(), canvas.Height(), QImage::Format_ARGB32) {
    setFixedSize(canvas_.Width(), canvas_.Height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    shown_.fill(0u);
    // At once, in the tick that drew it: no posted event and no extra pass
    // of the event loop per frame.
    canvas_.SetRefreshHook([this] {
        if (!PushChanged()) repaint();
    });
}

CanvasWidget::~CanvasWidget() { canvas_.SetRefreshHook(nullptr); }

QSize CanvasWidget::sizeHint() const { return {canvas_.Width(), canvas_.Height()}; }

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // On a screen with a pixel ratio of 2 or 3 each canvas pixel is a crisp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, canvas_.Image());
    // The next push sends this area again: a paint may go somewhere else
    // than the window (grab, render) or come before a frame is finished.
    for (const QRect& r : event->region()) Forget(r & rect());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CanvasWidget::NoteShown(const QRect& area) {
    if (!area.isEmpty()) CopyArea(canvas_.Image(), area, shown_, area.left(), area.top());
}

void CanvasWidget::Forget(const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memset(reinterpret_cast<QRgb*>(shown_.scanLine(y)) + area.left(), 0,
                    static_cast<size_t>(area.width()) * sizeof(QRgb));
    }
}

QRect CanvasWidget::Changed() const {
    const QImage& now = canvas_.Image();
    const int width = std::min(now.width(), shown_.width());
    const int height = std::min(now.height(), shown_.height());
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const QRgb* a = Row(now, y);
        const QRgb* b = Row(shown_, y);
        if (std::memcmp(a, b, static_cast<size_t>(width) * sizeof(QRgb)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int l = 0, r = width - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether the whole picture shows in the window as it is: inside every
// ancestor and under no visible widget stacked above it (a later sibling of
// it or of an ancestor), which Qt would paint over it.
bool CanvasWidget::ShowsWhole(const QWidget* top, QPoint* origin) const {
    QRect area = geometry();  // in the parent's coordinates
    for (const QWidget* w = this; w != top; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(area)) return false;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size();
             ++i) {
            const QObject* o = siblings[i];
            if (!o->isWidgetType()) continue;
            const auto* s = static_cast<const QWidget*>(o);
            if (!s->isWindow() && s->isVisible() && s->geometry().intersects(area)) return false;
        }
        if (parent != top) area.translate(parent->pos());
    }
    *origin = area.topLeft();
    return true;
}

bool CanvasWidget::PushChanged() {
    if (!direct_ || !isVisible() || !updatesEnabled() || graphicsEffect() || !mask().isEmpty())
        return false;
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!handle || !store || !handle->isExposed() ||
        handle->surfaceType() != QSurface::RasterSurface || nativeParentWidget() != top) {
        return false;
    }
    QPoint origin;  // the picture's place in the window
    if (!ShowsWhole(top, &origin)) return false;
    const QRect dirty = Changed();
    if (dirty.isEmpty()) return true;  // the window shows this frame already
    const QRect target = dirty.translated(origin);
    store->beginPaint(target);
    auto* image = dynamic_cast<QImage*>(store->paintDevice());
    // On a scaled screen the image has a pixel ratio above 1: Qt scales.
    const bool fits = image && image->devicePixelRatio() == 1.0 &&
                      (image->format() == QImage::Format_RGB32 ||
                       image->format() == QImage::Format_ARGB32_Premultiplied) &&
                      image->rect().contains(target);
    if (fits) CopyArea(canvas_.Image(), dirty, *image, target.left(), target.top());
    store->endPaint();
    if (!fits) return false;
    store->flush(target, handle);
    NoteShown(dirty);
    ++directFrames_;
    return true;
}

}  // namespace quorvex::platform
