// FormTop's mouse and key handlers: buttons, control panel, visualization
// clicks, labels, window dragging, drops and hot keys.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/program_folder.h"
#include "player/display_texts.h"
#include "player/player_state.h"

namespace quorvex::mainwindow {

namespace {
// Pixels (along x plus along y) the pointer moves with the left button held
// on the background before the window moves: a click's or a double click's
// jitter stays below it.
constexpr int kMoveThreshold = 4;

bool Inside(const QWidget* w, QPoint p) {
    return p.x() >= 0 && p.x() < w->width() && p.y() >= 0 && p.y() < w->height();
}
}  // namespace

void SkinnedMainWindow::cmdPicture_MouseDown(int i, Qt::MouseButton button) {
    if (button == Qt::LeftButton && !ButtonBusy()) cmd_[i]->SetDown(true);
}

void SkinnedMainWindow::cmdPicture_MouseUp(int i, Qt::MouseButton button, QPoint pos) {
    const int16_t state = player_.PlayState();
    if (state == 6 || state == 7) {
        cmd_[i]->SetDown(false);
        SetButtonBusy(false);
        return;
    }
    if (button != Qt::LeftButton || ButtonBusy()) return;
    if (Inside(cmd_[i], pos)) {
        SetButtonBusy(true);
        switch (i) {
            case 0:
                player_.PlayOrStop();
                break;
            case 1:
                player_.PauseOrResume();
                break;
            case 2:
                player_.Previous();
                break;
            case 3:
                player_.Next();
                break;
            case 4:
                player_.ToggleLowPitch();
                break;
            case 5:
                player_.ToggleHighPitch();
                break;
            case 6:
                player_.ToggleDoubleSpeed();
                break;
            default:
                break;
        }
        SetButtonBusy(false);
    }
    cmd_[i]->SetDown(false);
}

void SkinnedMainWindow::taskPicture_MouseDown(int i, Qt::MouseButton button) {
    if (button == Qt::LeftButton) task_[i]->SetDown(true);
}

void SkinnedMainWindow::taskPicture_MouseUp(int i, Qt::MouseButton button, QPoint pos) {
    if (button != Qt::LeftButton) return;
    task_[i]->SetDown(false);
    if (player_.PlayState() >= 6 || !Inside(task_[i], pos)) return;
    switch (i) {
        case 0:
            TogglePlaylistWindow(false);
            break;
        case 1:
            if (QWidget* w = host_.Window(SecondaryWindow::Options)) {
                if (w->isVisible())
                    w->hide();
                else
                    ShowWithWindowOrder(w);
            }
            break;
        case 2:
            if (QWidget* w = host_.Window(SecondaryWindow::Tag)) {
                if (w->isVisible()) {
                    w->hide();
                } else {
                    ShowWithWindowOrder(w);
                    host_.RefreshStreamInfo();
                }
            }
            break;
        case 3:
            StartConverter();
            break;
        case 4:
            host_.OpenHelpPage(platform::ProgramFile("Quorvex.html"));
            break;
        case 5:
            host_.MinimiseToTray();
            break;
        case 6:
            close();
            break;
        default:
            break;
    }
}

void SkinnedMainWindow::Picture5_MouseDown(Qt::MouseButton, QPoint pos) {
    PanelDownX = pos.x();
    PanelDownY = pos.y();
}

void SkinnedMainWindow::Picture5_MouseUp(Qt::MouseButton button, QPoint pos) {
    const PanelGesture g = ClassifyPanelGesture(PanelDownX, PanelDownY, pos.x(), pos.y());
    const int16_t state = player_.PlayState();
    if (button == Qt::LeftButton) {
        switch (g) {
            case PanelGesture::Click:
                player_.PlayOrStop();
                break;
            case PanelGesture::DragRight:
            case PanelGesture::DragUp:
                player_.Next();
                break;
            case PanelGesture::DragLeft:
            case PanelGesture::DragDown:
                player_.Previous();
                break;
        }
        return;
    }
    if (g == PanelGesture::Click) {
        player_.PauseOrResume();
        return;
    }
    if (state != 1) return;
    switch (g) {
        case PanelGesture::DragRight:
            player_.ToggleDoubleSpeed();
            break;
        case PanelGesture::DragLeft:
            player_.ResetSpeed();
            ShowStatus(0);
            break;
        case PanelGesture::DragUp:
            player_.ToggleHighPitch();
            break;
        case PanelGesture::DragDown:
            player_.ToggleLowPitch();
            break;
        case PanelGesture::Click:
            break;
    }
}

void SkinnedMainWindow::Picture1_MouseUp(Qt::MouseButton button) {
    const int code = player_.FileType() % 100;
    if (!host_.TimerActive(2) || !player::IsDecoderFile(code)) return;
    if (button == Qt::LeftButton) {
        host_.SetViewType(NextViewGroup(host_.ViewType()));
    } else {
        host_.SetViewType(NextViewVariant(host_.ViewType()));
        if (host_.ViewType() == 15) ClearPicture1();
    }
}

void SkinnedMainWindow::mainLabel_DblClick(int i) {
    if (i != 0 && i != 1) return;
    const QString first = panel_.Label(0);
    panel_.SetLabel(0, panel_.Label(1));
    panel_.SetLabel(1, first);
    host_.SetTitleMode(host_.TitleMode() == 0 ? 1 : 0);
}

void SkinnedMainWindow::mainLabel_MouseUp(int i, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    if (i == 2 || i == 3) {
        host_.SetTimeMode(host_.TimeMode() == 0 ? 1 : 0);
        ShowTime(player_.PlayPosSec());
    } else if (i == 8) {
        player_.StepPlayMode();
        const QString name = player::PlayModeName(player_.PlayMode());
        if (!name.isEmpty()) panel_.SetLabel(8, name);
    }
}

void SkinnedMainWindow::mousePressEvent(QMouseEvent* e) {
    // Presses that a control let through (the visualization display) are
    // that control's, not the window background's.
    if (childAt(e->position().toPoint()) != nullptr) return;
    if (e->button() == Qt::LeftButton) {
        // The move starts in mouseMoveEvent: a window manager's move holds
        // the pointer, and the press might be the first of a double click.
        pressPending_ = true;
        pressGlobal_ = e->globalPosition().toPoint();
        dragOffset_ = pressGlobal_ - frameGeometry().topLeft();
    } else if (e->button() == Qt::RightButton) {
        PopupMainMenu(e->globalPosition().toPoint());
    }
}

void SkinnedMainWindow::SyncPosition(QPoint globalPos, QPoint windowPos) {
    // After the window manager moved the window, Qt's idea of where it is
    // can lag behind (seen with openbox): the pointer's screen position
    // tells where the window really is. Moving it there is a no-op for the
    // window system and brings pos() up to date.
    const QPoint actual = globalPos - windowPos;
    if (!dragging_ && isWindow() && actual != pos()) move(actual);
}

bool SkinnedMainWindow::StartSystemMove() {
    QWindow* handle = windowHandle();
    return handle != nullptr && handle->startSystemMove();
}

void SkinnedMainWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) {
        pressPending_ = false;
        dragging_ = false;
        return;
    }
    const QPoint global = e->globalPosition().toPoint();
    if (pressPending_ && (global - pressGlobal_).manhattanLength() >= kMoveThreshold) {
        pressPending_ = false;
        // The window manager moves the frameless window; without one (or
        // where it refuses) the window follows the mouse itself.
        dragging_ = !StartSystemMove();
    }
    if (dragging_) move(global - dragOffset_);
}

void SkinnedMainWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressPending_ = false;
    dragging_ = false;
}

void SkinnedMainWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    pressPending_ = false;
    if (childAt(e->position().toPoint()) != nullptr) return;
    if (e->button() == Qt::LeftButton && player_.PlayState() < 6) TogglePlaylistWindow(true);
}

void SkinnedMainWindow::TogglePlaylistWindow(bool byFlag) {
    QWidget* list = host_.Window(SecondaryWindow::List);
    if (list == nullptr) return;
    const bool shown = byFlag ? host_.ListWindowShown() : list->isVisible();
    if (shown) {
        list->hide();
        host_.SetListWindowShown(false);
    } else {
        ShowWithWindowOrder(list);
        host_.SetListWindowShown(true);
    }
}

void SkinnedMainWindow::HandleKeyDown(int key, int shift) {
    KeyLatchRule keys;
    keys.KeyLatch = host_.KeyLatch();
    const HotKey hotKey = keys.KeyDown(key, shift);
    host_.SetKeyLatch(keys.KeyLatch);
    switch (hotKey) {
        case HotKey::Play:
            player_.PlayIfStopped();
            break;
        case HotKey::Stop:
            player_.Stop();
            break;
        case HotKey::Previous:
            player_.Previous();
            break;
        case HotKey::Next:
            player_.Next();
            break;
        case HotKey::None:
            break;
    }
}

namespace {
// The arrow keys as 37..40 (other keys 0) and the shift state 1/2/4.
int ArrowCode(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            return 0;
    }
}
int ShiftState(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}
}  // namespace

void SkinnedMainWindow::keyPressEvent(QKeyEvent* e) { HandleKeyDown(ArrowCode(e), ShiftState(e)); }

void SkinnedMainWindow::keyReleaseEvent(QKeyEvent* e) {
    // X11 auto-repeat sends release/press pairs; only a real release counts.
    if (!e->isAutoRepeat()) HandleKeyUp();
}

void SkinnedMainWindow::ForwardKeysFrom(QWidget* window) {
    if (window == nullptr || window == this) return;
    forwarded_.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] { forwarded_.remove(window); });
}

bool SkinnedMainWindow::event(QEvent* e) {
    if (e->type() == QEvent::Enter) {
        const auto* enter = static_cast<QEnterEvent*>(e);
        SyncPosition(enter->globalPosition().toPoint(), enter->position().toPoint());
    }
    return QWidget::event(e);
}

bool SkinnedMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Mouse events on the window and its controls keep pos() true.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove) &&
        watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w)) {
            const auto* m = static_cast<QMouseEvent*>(event);
            SyncPosition(m->globalPosition().toPoint(), w->mapTo(this, m->position().toPoint()));
        }
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
        forwarded_.contains(static_cast<QWidget*>(watched)->window())) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // A key event climbs from the focus widget to its window; the latch
        // makes the repeated deliveries harmless.
        if (type == QEvent::KeyPress)
            HandleKeyDown(ArrowCode(k), ShiftState(k));
        else if (!k->isAutoRepeat())
            HandleKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

void SkinnedMainWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void SkinnedMainWindow::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    e->acceptProposedAction();
    // Buttons, the lyrics panel and the control panel play once; the rest
    // of the window repeats in REPEAT mode.
    QWidget* target = childAt(e->position().toPoint());
    bool once = target == lyricsPicture_ || target == picture5_;
    for (SkinButton* b : cmd_) once = once || target == b;
    player_.DropFile(urls.first().toLocalFile(), once);
}

}  // namespace quorvex::mainwindow
