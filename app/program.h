// The program object: owns the shared state and the player, and runs the
// main window's start-up and shut-down sequences in their fixed order.
// Every step runs even when an earlier one failed. Steps that belong to
// subsystems living elsewhere are named hooks at their places (empty: the
// step does nothing).
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "player/player.h"
#include "settings/options.h"
#include "settings/settings_file.h"

namespace quorvex::platform {
class Shell;
}

namespace quorvex::app {

struct StartupHooks {
    // Start-up, in sequence order.
    std::function<void()> StripCaption;  // frameless window (skin draws all)
    std::function<void()> LoadSkin;
    std::function<void()> SetUpMixer;  // opens the mixer, draws the volume bar
    std::function<void()> BuildSkinMenu;
    // Reads Quorvex.m3u (rows, ListPos) and builds the random orders.
    std::function<void()> ReadListFile;
    std::function<void()> ShowCurrentList;  // playlist window shows list CurrentListNo
    std::function<void()> InitVisualization;
    std::function<void()> DisableMp3Encoding;                     // libgogo.so missing
    std::function<void()> QueryEncoderUnits;                      // libgogo.so present
    std::function<void(const QStringList& names)> FillGenreList;  // genres 0..255
    std::function<void()> FillCdDriveList;
    // Final step: showing the windows, or going to the tray.
    std::function<void()> ShowMainWindow;
    std::function<void()> ShowListWindow;
    std::function<void()> ArrangeLyrics;
    std::function<void()> SetWindowOrder;  // main window to the top, not moved
    std::function<void()> StartInTray;     // as the skin's tray button

    // Shut-down, in sequence order.
    std::function<void()> HideSecondaryWindows;
    std::function<void()> HideMainWindow;
    std::function<void()> CloseHelp;
    std::function<void()> WriteListFile;  // only when ListChanged
    std::function<void()> UnloadSecondaryWindows;
    std::function<void()> CloseMixer;  // only when MixerHandle is non-zero

    settings::SettingsHooks settings;
};

class Program : public QObject {
    Q_OBJECT
  public:
    Program(platform::Decoder& decoder, platform::MediaControl& mci, player::MainView& view,
            QObject* parent = nullptr);

    player::Player& player() { return player_; }
    settings::Options& options() { return options_; }
    StartupHooks& hooks() { return hooks_; }

    // The main window's load with the command-line arguments (without the
    // program name).
    void Load(const QStringList& arguments);
    // The main window's unload. Runs once; later calls do nothing.
    void Unload();
    // A request to end (the close box, SIGTERM, SIGINT): unloads and
    // quits the event loop; while Load still runs (a modal message of the
    // skin loader, pending events of a track load) the messages are closed
    // and the shut-down follows the end of the load.
    void RequestClose();
    bool unloaded() const { return unloaded_; }

    // The help page in the program folder.
    QString helpFile() const { return helpFile_; }
    // Names of the steps run, in order (for diagnostics and tests).
    const QStringList& stepLog() const { return stepLog_; }

  private:
    void Step(const char* name, const std::function<void()>& work);
    void Hook(const char* name, const std::function<void()>& hook);

    settings::Options options_;
    player::Player player_;
    StartupHooks hooks_;
    QString helpFile_;
    QStringList stepLog_;
    bool unloaded_ = false;
    bool loading_ = false;
    bool closePending_ = false;
};

}  // namespace quorvex::app
