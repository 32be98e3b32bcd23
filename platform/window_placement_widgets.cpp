#include <QWidget>

#include "platform/window_placement.h"

namespace quorvex::platform {

Rect FrameOf(const QWidget& window) {
    const QRect f = window.frameGeometry();
    return {f.x(), f.y(), f.width(), f.height()};
}

void KeepOnScreens(QWidget& window) {
    const Rect frame = FrameOf(window);
    const Rect placed = BringOntoScreens(frame, AvailableScreens());
    if (placed == frame) return;
    window.move(window.pos() + QPoint(placed.x - frame.x, placed.y - frame.y));
}

}  // namespace quorvex::platform
