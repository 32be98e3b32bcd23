#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "platform/window_placement.h"

#include <algorithm>

namespace quorvex::platform {

namespace {
constexpr char kPlaced[] = "quorvexPlaced";
constexpr char kAnchor[] = "quorvexAnchor";
}  // namespace

void SettleSize(QWidget& window) {
    window.ensurePolished();
    if (QLayout* l = window.layout()) l->activate();
}

bool OurWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !w->inherits("QSystemTrayIconSys");
}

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

void MarkAnchor(QWidget& window) { window.setProperty(kAnchor, true); }
void MarkPlaced(QWidget& window) { window.setProperty(kPlaced, true); }

const QWidget* Anchor() {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->property(kAnchor).toBool()) return w;
    return nullptr;
}

std::vector<Rect> OtherWindowFrames(const QWidget& window) {
    std::vector<Rect> out;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &window || !OurWindow(w)) continue;
        // A hidden window counts while it is placed for a showing to come;
        // one hidden on purpose (closed, or not used with this skin) not.
        if (!w->isVisible() && (!w->property(kPlaced).toBool() ||
                                w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        Rect r = FrameOf(*w);
        const bool framed = !w->windowFlags().testFlag(Qt::FramelessWindowHint);
        if (framed && w->frameGeometry() == w->geometry()) {
            r.w += kFrameAllowanceW;
            r.h += kFrameAllowanceH;
        }
        out.push_back(r);
    }
    return out;
}

void PlaceFirstTime(QWidget& window, const QWidget& anchor) {
    SettleSize(window);
    const Rect at = PlaceApart(FrameOf(anchor), window.width() + kFrameAllowanceW,
                               window.height() + kFrameAllowanceH, OtherWindowFrames(window),
                               AvailableScreens());
    window.move(at.x, at.y);
    window.setProperty(kPlaced, true);
}

void RestoreFrame(QWidget& window, int frameX, int frameY, const QWidget* anchor) {
    SettleSize(window);
    const bool shown = window.isVisible();
    const int fw = shown ? window.frameGeometry().width() : window.width() + kFrameAllowanceW;
    const int fh = shown ? window.frameGeometry().height() : window.height() + kFrameAllowanceH;
    Rect r = BringOntoScreens({frameX, frameY, fw, fh}, AvailableScreens());
    if (anchor != nullptr && anchor != &window && anchor->isWindow() &&
        TitleCovered(r, {FrameOf(*anchor)})) {
        r = PlaceApart(FrameOf(*anchor), fw, fh, OtherWindowFrames(window), AvailableScreens());
    }
    window.move(r.x, r.y);  // a window's move places its frame
    window.setProperty(kPlaced, true);
}

int FrameX(const QWidget& window) { return window.frameGeometry().x(); }
int FrameY(const QWidget& window) { return window.frameGeometry().y(); }

}  // namespace quorvex::platform
