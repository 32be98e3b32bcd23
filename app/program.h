// The program object: owns the options and the player, and runs the main
// window's start-up and shut-down sequences in their fixed order (this file
// pair is the one place that order is written). Every step runs even when an
// earlier one failed. Steps that belong to windows and subsystems living
// elsewhere are the entries of player::Hooks' startup and shutdown groups
// (empty: the step does nothing).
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

class Program : public QObject {
    Q_OBJECT
  public:
    Program(platform::Decoder& decoder, platform::MediaControl& mci, player::MainView& view,
            QObject* parent = nullptr);

    player::Player& player() { return player_; }
    settings::Options& options() { return options_; }
    // The player's hooks, where windows and subsystems attach.
    player::Hooks& hooks() { return player_.hooks(); }

    // The main window's load with the command-line arguments (without the
    // program name).
    void Load(const QStringList& arguments);
    // The command-line step of the load: ParseCommandLine over arguments
    // (relative paths against startFolder), LoadTrack, and PlayTrack when
    // asked. True when the command line asks for the tray. A later copy's
    // handed-over command line runs through it as well, with keepTrack: a
    // command line that asks for no play (no path, no /p, only a mode or
    // the tray) then leaves the current track playing.
    bool RunCommandLine(const QStringList& arguments, const QString& startFolder,
                        bool keepTrack = false);
    // Plays one file named from outside (the media-player interface's
    // OpenUri) as a command line naming only it would, the path taken as a
    // path: nothing in it is read as an option.
    void PlayFile(const QString& path);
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
    // CurrentFile named a list file: its first row becomes the track.
    void OpenNamedList();
    // Loads CurrentFile (a list's first row), then plays it when asked.
    void LoadNamedFile(bool play);

    settings::Options options_;
    player::Player player_;
    QString helpFile_;
    QStringList stepLog_;
    bool unloaded_ = false;
    bool loading_ = false;
    bool closePending_ = false;
};

}  // namespace quorvex::app
