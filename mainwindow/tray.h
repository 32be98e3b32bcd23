// The program as an icon in the desktop's notification area. MinimiseToTray
// hides every window (the secondary windows registered with the hooks'
// windows services, then the main window), stops the display timers and
// shows the icon with a tip naming the track; playback and Timer1 go on. A
// left click on the icon (on the button's release), or the tray menu's
// first item, runs RestoreFromTray: the icon goes, the display timers start
// again and the
// playlist window (when ListWindowShown), the lyrics window (when in use)
// and the main window come back in that order, each in the stacking order
// the always-on-top item asks for. The right button opens the tray menu
// menu(1) at the pointer.
//
// Where the desktop has no notification area (no tray host), the program
// does not hide without a way back: the main window is minimised to the
// task bar instead, and when it comes back from there the other windows
// follow as from the tray. The same happens when the notification area
// goes away while the program sits in it.
#pragma once

#include <QObject>
#include <QTimer>

class QSystemTrayIcon;

namespace quorvex::player {
class Player;
struct Hooks;
}  // namespace quorvex::player

namespace quorvex::mainwindow {

class SkinnedMainWindow;

class WindowTray : public QObject {
    Q_OBJECT
  public:
    enum class Place { Normal, InTray, TaskBar };

    WindowTray(player::Player& player, SkinnedMainWindow& window);
    ~WindowTray() override;

    void MinimiseToTray();
    void RestoreFromTray();
    // The playing track changed: the tip follows while the window is hidden.
    void UpdateTrayTip(const QString& title, const QString& artist);
    void RemoveTrayIcon();

    Place Where() const { return place_; }
    QSystemTrayIcon& Icon() const { return *icon_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void HideWindows();
    void RestartDisplayTimers();
    void ToTaskBar();
    void WatchTray();

    player::Player& p_;
    SkinnedMainWindow& window_;
    QSystemTrayIcon* icon_;
    Place place_ = Place::Normal;
    // While in the tray: notices the notification area going away.
    QTimer trayWatch_;
};

// Sets the hooks' tray entries (MinimiseToTray, RestoreFromTray,
// RemoveTrayIcon); the tip follows the player's trackTitleChanged.
void AttachTray(player::Hooks& hooks, player::Player& player, WindowTray& tray);

}  // namespace quorvex::mainwindow
