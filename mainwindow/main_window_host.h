// What the main window needs from the rest of the program besides the
// player: settings-held state, the player timers, the options window's
// controls, the secondary windows, the window-order and tray services and
// the shell. Every call has a harmless default, so the program overrides
// what exists and a window that does not exist yet simply does nothing.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

#include "player/hooks.h"

class QWidget;

namespace quorvex::mainwindow {

// Options-window controls the main window reads, flips, checks or greys out.
enum class OptionControl {
    Check1,       // title animation
    Check2,       // oscilloscope / spectrum display
    Check7,       // control-panel mode
    Check8,       // lyrics display
    Check11,      // lyrics window opens and closes by itself
    LineOption1,  // lyrics window line counts
    LineOption3,
    LineOption5,
};

using SecondaryWindow = player::SecondaryWindow;

class MainWindowHost {
  public:
    virtual ~MainWindowHost() = default;

    // Settings-held state.
    virtual int16_t TitleMode() const { return titleMode_; }
    virtual void SetTitleMode(int16_t mode) { titleMode_ = mode; }
    virtual int16_t TimeMode() const { return timeMode_; }
    virtual void SetTimeMode(int16_t mode) { timeMode_ = mode; }
    virtual int16_t ViewType() const { return viewType_; }
    virtual void SetViewType(int16_t type) { viewType_ = type; }
    virtual bool ListWindowShown() const { return listWindowShown_; }
    virtual void SetListWindowShown(bool shown) { listWindowShown_ = shown; }
    virtual int VolumePercent() const { return 100; }
    virtual void SetSkinName(const QString& path) { skinName_ = path; }
    virtual QString SkinName() const { return skinName_; }
    virtual bool LyricsInWindow() const { return lyricsInWindow_; }
    virtual void SetLyricsInWindow(bool inWindow) { lyricsInWindow_ = inWindow; }
    // The transport lock and the hot-key latch (the playback error path
    // clears the lock too).
    virtual bool ButtonBusy() const { return buttonBusy_; }
    virtual void SetButtonBusy(bool busy) { buttonBusy_ = busy; }
    virtual bool KeyLatch() const { return keyLatch_; }
    virtual void SetKeyLatch(bool latched) { keyLatch_ = latched; }
    // LyricsColor(index): entries 3 and 4 are the skin panel's two colours.
    virtual void SetLyricsColor(int /*index*/, QColor /*colour*/) {}

    // Timer1 .. Timer7 of the main window (n is 1..7).
    virtual bool TimerActive(int /*n*/) const { return false; }
    virtual void SetTimerActive(int /*n*/, bool /*on*/) {}

    // Options-window controls. ClickOption flips a check box and runs its
    // handler; SetOptionChecked sets it (a change runs the handler).
    virtual bool OptionChecked(OptionControl /*c*/) const { return false; }
    virtual void ClickOption(OptionControl /*c*/) {}
    virtual void SetOptionChecked(OptionControl /*c*/, bool /*checked*/) {}
    virtual void SetOptionEnabled(OptionControl /*c*/, bool /*enabled*/) {}
    // Selects hukaOption(i) and runs its handler.
    virtual void SelectQuality(int /*i*/) {}

    // Secondary windows; nullptr while the window does not exist. Window
    // builds one made on first use, ExistingWindow never does.
    virtual QWidget* Window(SecondaryWindow /*w*/) const { return nullptr; }
    virtual QWidget* ExistingWindow(SecondaryWindow w) const { return Window(w); }
    // Shows the converter or the about box modally.
    virtual void ShowModal(SecondaryWindow /*w*/) {}
    // The tag editor's stream information refresh.
    virtual void RefreshStreamInfo() {}
    // The lyrics-window arranger with its forcing argument.
    virtual void ArrangeLyrics(bool /*force*/) {}
    // Clears the lyrics window's picture and empties its text box.
    virtual void ClearLyricsWindow() {}

    // Window order and tray services.
    virtual void SetWindowOrder(QWidget* window, int16_t mode);
    virtual void MinimiseToTray() {}
    virtual void RestoreFromTray() {}
    virtual void RemoveTrayIcon() {}

    // Shell: a message box with the critical icon; the help page.
    virtual void CriticalMessage(const QString& /*text*/) {}
    virtual void OpenHelpPage(const QString& path);
    // The open dialog over the playable files; empty when cancelled.
    virtual QString ChooseFileToOpen() { return {}; }

  private:
    int16_t titleMode_ = 0;
    int16_t timeMode_ = 0;
    int16_t viewType_ = 0;
    bool listWindowShown_ = false;
    bool lyricsInWindow_ = true;
    bool buttonBusy_ = false;
    bool keyLatch_ = false;
    QString skinName_;
};

// Places a window in the stacking order without moving or resizing it,
// shows and activates it: mode 0 topmost, 1 top of the normal windows, 2 not
// topmost; other modes do nothing.
void SetWindowOrder(QWidget* window, int16_t mode);

}  // namespace quorvex::mainwindow
