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

bool OurWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !w->inherits("QSystemTrayIconSys");
}

// The size the window will show at: a fixed-size layout is settled now.
void SettleSize(QWidget& window) {
    window.ensurePolished();
    if (QLayout* l = window.layout()) l->activate();
}
}  // namespace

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

namespace {

QRect QFrame(const QWidget& w) { return w.frameGeometry(); }
Rect ToRect(const QRect& q) { return {q.x(), q.y(), q.width(), q.height()}; }

class Docking : public QObject {
  public:
    explicit Docking(QWidget& main) : QObject(&main), main_(main), last_(QFrame(main)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Move || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || moving_) return false;
        if (w == &main_) {
            MainMoved();
        } else if (OurWindow(w) && w->isVisible() && e->spontaneous()) {
            OtherMoved(*w);
        }
        return false;
    }

  private:
    // The windows docked to main's frame before the move follow it.
    void MainMoved() {
        const QRect now = QFrame(main_);
        const QPoint delta = now.topLeft() - last_.topLeft();
        const QRect before = last_;
        last_ = now;
        if (delta.isNull() || !main_.isVisible()) return;
        std::vector<Rect> group{ToRect(before)};
        std::vector<QWidget*> followers;
        bool grew = true;
        while (grew) {
            grew = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w == &main_ || !OurWindow(w) || !w->isVisible()) continue;
                if (std::find(followers.begin(), followers.end(), w) != followers.end()) continue;
                const Rect f = ToRect(QFrame(*w));
                for (const Rect& g : group) {
                    if (!Docked(f, g)) continue;
                    followers.push_back(w);
                    group.push_back(f);
                    grew = true;
                    break;
                }
            }
        }
        moving_ = true;
        for (QWidget* w : followers) {
            w->move(w->pos() + delta);
            w->setProperty(kExpected, w->pos());
        }
        moving_ = false;
    }

    // A move by the window manager (not one of ours) ends on the nearest
    // edge within reach.
    void OtherMoved(QWidget& w) {
        const QVariant expected = w.property(kExpected);
        if (expected.isValid() && expected.toPoint() == w.pos()) return;
        std::vector<Rect> others;
        for (QWidget* o : QApplication::topLevelWidgets())
            if (o != &w && OurWindow(o) && o->isVisible()) others.push_back(ToRect(QFrame(*o)));
        const Rect f = ToRect(QFrame(w));
        const Rect s = Snap(f, others, AvailableScreens());
        if (s == f) return;
        moving_ = true;
        w.move(w.pos() + QPoint(s.x - f.x, s.y - f.y));
        w.setProperty(kExpected, w.pos());
        moving_ = false;
    }

    static constexpr char kExpected[] = "quorvexDockedAt";
    QWidget& main_;
    QRect last_;
    bool moving_ = false;
};

}  // namespace

void AttachDocking(QWidget& main) { new Docking(main); }

int FrameX(const QWidget& window) { return window.frameGeometry().x(); }
int FrameY(const QWidget& window) { return window.frameGeometry().y(); }

}  // namespace quorvex::platform
