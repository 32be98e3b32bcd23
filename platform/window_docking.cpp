#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/window_placement.h"

namespace quorvex::platform {

namespace {

// A hidden window's offset from the anchor's frame while it is docked.
constexpr char kDockOffset[] = "quorvexDockOffset";
// A window's frame around its client area (QMargins), as last seen framed.
constexpr char kFrameMargins[] = "quorvexFrameMargins";
// Where our own last move of a window put it (not the user's move).
constexpr char kExpected[] = "quorvexDockedAt";

Rect ToRect(const QRect& q) { return {q.x(), q.y(), q.width(), q.height()}; }

// The window's frame as Qt knows it; for a window shown again whose frame
// Qt has not learnt yet, its client area with the frame it last had.
QRect KnownFrame(const QWidget& w) {
    const QRect frame = w.frameGeometry();
    const QVariant margins = w.property(kFrameMargins);
    if (frame != w.geometry() || !margins.isValid()) return frame;
    return w.geometry().marginsAdded(margins.value<QMargins>());
}

// The windows docked to main when its frame is at mainFrame: the hidden
// ones remembered as docked, and the shown ones touching main's frame or
// the frame of another of them. asShown counts as shown (a window being
// hidden).
std::vector<QWidget*> Members(const QWidget& main, const QRect& mainFrame,
                              const QWidget* asShown = nullptr) {
    std::vector<Rect> group{ToRect(mainFrame)};
    std::vector<QWidget*> members;
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &main || !OurWindow(w)) continue;
        if (w->isVisible() || w == asShown) {
            shown.push_back(w);
        } else if (w->property(kDockOffset).isValid()) {
            members.push_back(w);
            group.push_back(ToRect(KnownFrame(*w)));
        }
    }
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            const Rect f = ToRect(KnownFrame(**it));
            if (std::none_of(group.begin(), group.end(),
                             [&f](const Rect& g) { return Docked(f, g); }))
                continue;
            members.push_back(*it);
            group.push_back(f);
            shown.erase(it);
            grew = true;
            break;
        }
    }
    return members;
}

bool Contains(const std::vector<QWidget*>& v, const QWidget* w) {
    return std::find(v.begin(), v.end(), w) != v.end();
}

class Docking : public QObject {
  public:
    explicit Docking(QWidget& main)
        : QObject(&main), main_(main), last_(main.frameGeometry()), tracking_(main.isVisible()) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWidgetType()) return false;
        const QEvent::Type type = e->type();
        if (type != QEvent::Move && type != QEvent::Hide && type != QEvent::Resize &&
            type != QEvent::Show)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || moving_) return false;
        if (type == QEvent::Show) {
            // Until main first shows, its moves and sizes are its setting up.
            if (w == &main_ && !tracking_) {
                tracking_ = true;
                last_ = main_.frameGeometry();
            }
        } else if (type == QEvent::Resize) {
            if (w == &main_) MainResized();
        } else if (type == QEvent::Hide) {
            if (w != &main_ && OurWindow(w)) Hidden(*w);
        } else if (w == &main_) {
            MainMoved();
        } else if (OurWindow(w) && w->isVisible() && e->spontaneous()) {
            OtherMoved(*w);
        }
        return false;
    }

  private:
    // The windows docked to main's frame before the move follow it, the
    // hidden docked ones too.
    void MainMoved() {
        const QRect now = main_.frameGeometry();
        if (!tracking_) {
            last_ = now;
            return;
        }
        const QPoint delta = now.topLeft() - last_.topLeft();
        const QRect before = last_;
        last_.moveTopLeft(now.topLeft());  // a new size is MainResized's
        if (delta.isNull() || !main_.isVisible()) return;
        const std::vector<QWidget*> followers = Members(main_, before);
        moving_ = true;
        for (QWidget* w : followers) {
            if (w->isVisible()) {
                w->move(w->pos() + delta);
                w->setProperty(kExpected, w->pos());
            } else {
                PlaceHidden(*w, now.topLeft() + w->property(kDockOffset).toPoint());
            }
        }
        moving_ = false;
    }

    // A new size (another skin): the windows docked beyond main's right or
    // bottom edge keep to that edge.
    void MainResized() {
        // (A skin change resizes main hidden: the event comes as it shows.)
        const QRect now = main_.frameGeometry();
        if (!tracking_) {
            last_ = now;
            return;
        }
        const QRect before = last_;
        last_ = now;
        const QPoint grown(now.right() - before.right(), now.bottom() - before.bottom());
        if (grown.isNull()) return;
        const std::vector<QWidget*> followers = Members(main_, before);
        moving_ = true;
        for (QWidget* w : followers) {
            const QRect f = KnownFrame(*w);
            const QPoint by(f.left() >= before.right() ? grown.x() : 0,
                            f.top() >= before.bottom() ? grown.y() : 0);
            if (by.isNull()) continue;
            if (w->isVisible()) {
                w->move(w->pos() + by);
                w->setProperty(kExpected, w->pos());
            } else {
                const QPoint offset = w->property(kDockOffset).toPoint() + by;
                w->setProperty(kDockOffset, offset);
                PlaceHidden(*w, now.topLeft() + offset);
            }
        }
        moving_ = false;
    }

    // A window being hidden keeps whether it was docked, and where, and
    // where its client area lay in its frame.
    void Hidden(QWidget& w) {
        const QRect mainFrame = main_.frameGeometry();
        const QRect frame = KnownFrame(w), client = w.geometry();
        if (frame != client) {
            w.setProperty(kFrameMargins,
                          QVariant::fromValue(QMargins(
                              client.left() - frame.left(), client.top() - frame.top(),
                              frame.right() - client.right(), frame.bottom() - client.bottom())));
        }
        if (Contains(Members(main_, mainFrame, &w), &w))
            w.setProperty(kDockOffset, frame.topLeft() - mainFrame.topLeft());
        else
            w.setProperty(kDockOffset, QVariant());
    }

    // A hidden window's frame to a point. One not yet shown takes the
    // point as its frame's; an unmapped one knows no frame, so its client
    // area goes where the window manager's frame will put it.
    static void PlaceHidden(QWidget& w, QPoint frameAt) {
        const QVariant margins = w.property(kFrameMargins);
        if (!w.testAttribute(Qt::WA_WState_Created) || !margins.isValid()) {
            w.move(frameAt);
        } else {
            const QMargins m = margins.value<QMargins>();
            w.setGeometry(QRect(frameAt + QPoint(m.left(), m.top()), w.size()));
        }
    }

    // A move by the window manager (not one of ours) ends on the nearest
    // edge within reach.
    void OtherMoved(QWidget& w) {
        const QVariant expected = w.property(kExpected);
        if (expected.isValid() && expected.toPoint() == w.pos()) return;
        std::vector<Rect> others;
        for (QWidget* o : QApplication::topLevelWidgets())
            if (o != &w && OurWindow(o) && o->isVisible())
                others.push_back(ToRect(o->frameGeometry()));
        const Rect f = ToRect(w.frameGeometry());
        const Rect s = Snap(f, others, AvailableScreens());
        if (s == f) return;
        moving_ = true;
        w.move(w.pos() + QPoint(s.x - f.x, s.y - f.y));
        w.setProperty(kExpected, w.pos());
        moving_ = false;
    }

    QWidget& main_;
    QRect last_;
    bool tracking_ = false;
    bool moving_ = false;
};

}  // namespace

void AttachDocking(QWidget& main) { new Docking(main); }

std::optional<QPoint> DockOffset(const QWidget& window) {
    const QWidget* main = Anchor();
    if (main == nullptr || main == &window) return std::nullopt;
    if (!window.isVisible()) {
        const QVariant at = window.property(kDockOffset);
        if (!at.isValid()) return std::nullopt;
        return at.toPoint();
    }
    const QRect mainFrame = main->frameGeometry();
    if (!Contains(Members(*main, mainFrame), &window)) return std::nullopt;
    return KnownFrame(window).topLeft() - mainFrame.topLeft();
}

bool RestoreDocked(QWidget& window, const QWidget& anchor, QPoint offset) {
    SettleSize(window);
    const bool shown = window.isVisible();
    const int fw = shown ? window.frameGeometry().width() : window.width() + kFrameAllowanceW;
    const int fh = shown ? window.frameGeometry().height() : window.height() + kFrameAllowanceH;
    const QPoint at = anchor.frameGeometry().topLeft() + offset;
    const Rect r{at.x(), at.y(), fw, fh};
    if (!(BringOntoScreens(r, AvailableScreens()) == r)) return false;
    window.move(at);
    MarkPlaced(window);
    window.setProperty(kDockOffset, offset);
    return true;
}

}  // namespace quorvex::platform
