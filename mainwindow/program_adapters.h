// Connects the skinned main window to the program. The window is written
// against player::Transport (the player itself) and MainWindowHost so that
// its tests run with fakes; HostAdapter implements the host over the
// player's shared state and option controls, its timers, the hooks' window
// services and the shell. The application hands the player and a
// HostAdapter to SkinnedMainWindow and attaches it with AttachMainWindow.
#pragma once

#include "mainwindow/main_window_host.h"
#include "player/main_view.h"

class QTimer;

namespace quorvex::player {
class Player;
struct Hooks;
}
namespace quorvex::platform {
class Shell;
}

namespace quorvex::mainwindow {

class SkinnedMainWindow;

// The message shown when no browser can be started for the help page.
QString HelpBrowserMissingText(const QString& path);
// The open dialog's filter for a pattern list like "*.mp3;*.wav": the
// playable files first, then every file.
QString MediaDialogFilter(const QString& patterns);

class HostAdapter : public MainWindowHost {
  public:
    HostAdapter(player::Player& player, platform::Shell& shell) : p_(player), shell_(shell) {}

    int16_t TitleMode() const override;
    void SetTitleMode(int16_t mode) override;
    int16_t TimeMode() const override;
    void SetTimeMode(int16_t mode) override;
    int16_t ViewType() const override;
    void SetViewType(int16_t type) override;
    bool ListWindowShown() const override;
    void SetListWindowShown(bool shown) override;
    int VolumePercent() const override;
    void SetSkinName(const QString& path) override;
    QString SkinName() const override;
    bool LyricsInWindow() const override;
    void SetLyricsInWindow(bool inWindow) override;
    void SetLyricsColor(int index, QColor colour) override;
    bool ButtonBusy() const override;
    void SetButtonBusy(bool busy) override;
    bool KeyLatch() const override;
    void SetKeyLatch(bool latched) override;

    bool TimerActive(int n) const override;
    void SetTimerActive(int n, bool on) override;

    bool OptionChecked(OptionControl c) const override;
    void ClickOption(OptionControl c) override;
    void SetOptionChecked(OptionControl c, bool checked) override;
    void SetOptionEnabled(OptionControl c, bool enabled) override;
    void SelectQuality(int i) override;

    // The other windows, through the hooks' window services.
    QWidget* Window(SecondaryWindow w) const override;
    QWidget* ExistingWindow(SecondaryWindow w) const override;
    void ShowModal(SecondaryWindow w) override;
    void RefreshStreamInfo() override;
    void ArrangeLyrics(bool force) override;
    void ClearLyricsWindow() override;
    void MinimiseToTray() override;
    void RestoreFromTray() override;
    void RemoveTrayIcon() override;
    void CriticalMessage(const QString& text) override;
    void OpenHelpPage(const QString& path) override;
    QString ChooseFileToOpen() override;

  private:
    QTimer* Timer(int n) const;
    player::Player& p_;
    platform::Shell& shell_;
};

// The player's view of the window: labels, seek bar, Picture1, position.
class MainViewAdapter : public player::MainView {
  public:
    explicit MainViewAdapter(SkinnedMainWindow& window) : w_(window) {}
    void setMainLabel(int index, const QString& text) override;
    QString mainLabel(int index) const override;
    void setMainLabelItalic(int index, bool italic) override;
    void drawSeekBar(int32_t positionSec, int32_t lengthSec) override;
    bool isVisualizationVisible() const override;
    void clearVisualization() override;
    bool isWindowShown() const override;
    QPoint windowPosition() const override;
    void moveWindow(const QPoint& topLeft) override;

  private:
    SkinnedMainWindow& w_;
};

// A secondary window's icon of its own in the current palette's colours
// (nothing for none); each skin load gives them again.
void GiveWindowIcon(player::SecondaryWindow kind, QWidget* w);

// Attaches the skinned main window: it becomes the player's view; the
// start-up steps that load the skin, build the skin menu, show the window,
// bring it to the top or start in the tray; the shut-down step that hides
// it; the title animation tick; the main menu's check marks and enabled
// states; the caption that follows the track; and the control-panel check
// box's handler, which switches the window's buttons and panel.
void AttachMainWindow(player::Hooks& hooks, player::Player& player, SkinnedMainWindow& window,
                      MainViewAdapter& view);

}  // namespace quorvex::mainwindow
