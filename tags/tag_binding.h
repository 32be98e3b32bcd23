// Attaches the tag editor window to the running player.
#pragma once

#include <QWidget>
#include <functional>

#include "player/player.h"
#include "tags/form_tag.h"

namespace quorvex::tags {

// Registers the window (SecondaryWindow::Tag, shown by the main window's
// window button 2 and menu item) and sets its hook entries: the genre-list
// start-up step (also placing the window at Tag X, Y), RefreshTagWindow and
// ClearTagWindow on the player's tagInfoChanged / tagInfoCleared while the
// window is open, the main window's
// stream-information refresh (RefreshTagWindow, which ends with it), and
// its shut-down steps (position back to the settings objects, hide, close).
// forwardKeys hands the window's keys to the main window.
void AttachTagEditor(player::Hooks& hooks, FormTag& window, player::Player& player,
                     const std::function<void(QWidget*)>& forwardKeys);

}  // namespace quorvex::tags
