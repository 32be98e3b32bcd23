// Attaches the options window to the program: registered for the main
// window's "各種設定(&T)" item and its window button, its keys passed to the
// main window, its place from and to the settings objects, hidden and
// unloaded by the shut-down sequence. Created hidden, after the option
// handlers and the other windows' handlers are installed: it shows what
// they leave in the objects.
#pragma once

#include <functional>
#include <memory>

#include "settings/form_opt.h"

class QWidget;

namespace quorvex::player {
class Player;
struct Hooks;
}  // namespace quorvex::player

namespace quorvex::settings {

// forwardKeys: hands the window's key presses and releases to the main
// window (its hot keys and KeyLatch).
std::unique_ptr<FormOpt> AttachOptionsWindow(player::Hooks& hooks, player::Player& player,
                                             platform::Shell& shell,
                                             const std::function<void(QWidget*)>& forwardKeys);

}  // namespace quorvex::settings
