#include "mainwindow/tray.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <functional>
#include <utility>

#include "mainwindow/skinned_main_window.h"
#include "mainwindow/tray_tip.h"
#include "platform/app_icon.h"
#include "player/player.h"

namespace quorvex::mainwindow {

namespace {
// How often the notification area is looked for while the program sits in it.
constexpr int kTrayWatchMs = 1000;

// An X notification area (XEmbed) shows the icon as a widget of Qt's own,
// which reports the left button's press as a click. The icon restores on
// the release instead: this filter watches the application's events for
// the left button on that widget (the one standing where the icon is).
class IconReleaseFilter : public QObject {
  public:
    IconReleaseFilter(QSystemTrayIcon* icon, std::function<void()> released)
        : QObject(icon), icon_(icon), released_(std::move(released)) {
        qApp->installEventFilter(this);
    }
    // The last left press came through the icon's widget (its click waits
    // for the release).
    bool Pressed() const { return pressed_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || !w->inherits("QSystemTrayIconSys")) return false;
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) != icon_->geometry()) return false;
        if (t == QEvent::MouseButtonPress) {
            pressed_ = true;
        } else if (std::exchange(pressed_, false)) {
            // Hiding the icon deletes the widget the event is for: later.
            QMetaObject::invokeMethod(this, released_, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QSystemTrayIcon* icon_;
    std::function<void()> released_;
    bool pressed_ = false;
};

}  // namespace

WindowTray::WindowTray(player::Player& player, SkinnedMainWindow& window)
    : p_(player), window_(window), icon_(new QSystemTrayIcon(&window)) {
    // The application's icon when it is set already (its pictures decoded once).
    const QIcon set = QApplication::windowIcon();
    icon_->setIcon(set.isNull() ? platform::ApplicationIcon() : set);
    icon_->setContextMenu(window.TrayMenu());
    // The left button's release: back from the tray. A notification area
    // that reports clicks itself (StatusNotifierItem) gives only the click.
    // The right button's menu is the icon's context menu, opened at the
    // pointer by the notification area.
    auto restore = [this] {
        if (window_.isVisible() || place_ != Place::InTray) return;
        RestoreFromTray();
    };
    auto* release = new IconReleaseFilter(icon_, restore);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [release, restore](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger && !release->Pressed()) restore();
            });
    trayWatch_.setInterval(kTrayWatchMs);
    connect(&trayWatch_, &QTimer::timeout, this, &WindowTray::WatchTray);
    window.installEventFilter(this);
}

WindowTray::~WindowTray() { window_.removeEventFilter(this); }

void WindowTray::HideWindows() {
    const std::function<QWidget*(player::SecondaryWindow)>& find = p_.hooks().windows.Existing;
    for (player::SecondaryWindow kind : player::kSecondaryWindows) {
        QWidget* w = find(kind);
        if (w == nullptr) continue;
        // The playlist and lyrics windows only hide (ListWindowShown stays,
        // so does the lyrics window's use); every other window is asked to
        // close, which its own close handler turns into hiding.
        if (kind == player::SecondaryWindow::List || kind == player::SecondaryWindow::Lyrics) {
            w->hide();
        } else if (w->isVisible()) {
            w->close();
        }
    }
    p_.view().clearVisualization();
    player::PlayerTimers& t = p_.timers();
    t.Timer2.stop();
    t.Timer3.stop();
    t.Timer6.stop();
}

void WindowTray::MinimiseToTray() {
    if (place_ != Place::Normal) return;
    const player::MainView& v = p_.view();
    const bool swapped = p_.shared().TitleMode == 1;
    const QString tip = TrayTipText(v.mainLabel(swapped ? 1 : 0), v.mainLabel(swapped ? 0 : 1));
    HideWindows();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        ToTaskBar();
        return;
    }
    window_.hide();
    icon_->setToolTip(tip);
    icon_->show();
    place_ = Place::InTray;
    trayWatch_.start();
}

void WindowTray::ToTaskBar() {
    icon_->hide();
    trayWatch_.stop();
    place_ = Place::TaskBar;
    window_.showMinimized();
}

void WindowTray::WatchTray() {
    if (place_ == Place::InTray && !QSystemTrayIcon::isSystemTrayAvailable()) ToTaskBar();
}

void WindowTray::RestartDisplayTimers() {
    const player::PlayerState& st = p_.state();
    if (st.PlayState != player::kPlaying && st.PlayState != player::kPaused) return;
    const settings::OptionsWindow& fo = p_.options().FormOpt;
    player::PlayerTimers& t = p_.timers();
    if (p_.view().isVisualizationVisible() && p_.shared().AnalyzerFlags >= 10) t.Timer2.start();
    if (fo.Check1.ticked()) t.Timer3.start();
    if (fo.Check8.ticked() && st.LyricsPresent == 1) t.Timer6.start();
}

void WindowTray::RestoreFromTray() {
    if (place_ == Place::Normal) return;
    const bool fromTaskBar = place_ == Place::TaskBar;
    RemoveTrayIcon();
    place_ = Place::Normal;
    RestartDisplayTimers();
    const int16_t mode = window_.AlwaysOnTop() ? 0 : 1;
    const player::WindowServices& services = p_.hooks().windows;
    if (p_.shared().ListWindowShown)
        SetWindowOrder(services.Window(player::SecondaryWindow::List), mode);
    if (window_.LyricsWindowInUse()) {
        services.ArrangeLyrics(true);
        SetWindowOrder(services.Window(player::SecondaryWindow::Lyrics), mode);
    }
    if (fromTaskBar && window_.isMinimized()) window_.showNormal();
    SetWindowOrder(&window_, mode);
}

void WindowTray::UpdateTrayTip(const QString& title, const QString& artist) {
    if (window_.isVisible()) return;
    icon_->setToolTip(TrayTipText(title, artist));
}

void WindowTray::RemoveTrayIcon() {
    icon_->hide();
    trayWatch_.stop();
}

bool WindowTray::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    // Back from the task bar, or the main window shown from elsewhere while
    // in the tray (another start of the program, say): the rest follows as
    // from the icon, and the icon goes.
    const bool back = (event->type() == QEvent::WindowStateChange && place_ == Place::TaskBar &&
                       !window_.isMinimized() && window_.isVisible()) ||
                      (event->type() == QEvent::Show && place_ == Place::InTray);
    if (back) QMetaObject::invokeMethod(this, &WindowTray::RestoreFromTray, Qt::QueuedConnection);
    return false;
}

void AttachTray(player::Hooks& hooks, player::Player& player, WindowTray& tray) {
    player::WindowServices& services = hooks.windows;
    services.MinimiseToTray = [&tray] { tray.MinimiseToTray(); };
    services.RestoreFromTray = [&tray] { tray.RestoreFromTray(); };
    services.RemoveTrayIcon = [&tray] { tray.RemoveTrayIcon(); };
    QObject::connect(&player, &player::Player::trackTitleChanged, &tray,
                     &WindowTray::UpdateTrayTip);
}

}  // namespace quorvex::mainwindow
