// The program's windows and the subsystems behind them, attached to the
// player and to the start-up and shut-down hooks: the skinned main window,
// the playlists and their window, the visualization and the about box.
#pragma once

#include <memory>

namespace quorvex::platform {
class Shell;
}

namespace quorvex::app {

class Program;

class ProgramWindows {
  public:
    // Creates the main window (hidden) and sets the program's hooks; the
    // playlist, jump, tag and options windows are built later (when first
    // asked for, or after the main window's first paint). Both references
    // must outlive the object.
    ProgramWindows(Program& program, platform::Shell& shell);
    ~ProgramWindows();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace quorvex::app
