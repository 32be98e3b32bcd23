// Attaches the playlist window to the running player: its share of the
// shared state, its column layout from the settings objects, and its
// start-up and shut-down steps.
#pragma once

#include <vector>

#include "platform/window_placement.h"
#include "player/player.h"
#include "playlist/jump_window.h"
#include "playlist/playlist_window.h"

namespace quorvex::playlist {

// The window's share of the state; keys still need KeyDown from the main window.
WindowPort MakeWindowPort(player::Player& player);
// Column widths and layout from the settings objects (FormList.PlayView).
void ApplyLayout(PlaylistWindow& window, player::Player& player);
// The frame a window manager adds around the client area, at most.
inline constexpr platform::Rect kFrameAllowance{0, 0, 8, 32};
// The remembered geometry g (twips) on the screens: with no remembered
// position (0, 0) beside the main window beside when there is one, else
// the stored rectangle brought onto a screen when it lies off all of them.
void PlaceListWindow(PlaylistWindow& window, const settings::WindowModel& g,
                     const QWidget* beside, const std::vector<platform::Rect>& screens);
// Registers the window (SecondaryWindow::List) and sets its steps: at start
// the geometry (PlaceListWindow) and layout from the settings objects and
// the current list, showing it when it was shown, the CD drive list; at the
// end its geometry and column widths handed back to the settings objects,
// hiding, closing. The now-playing mark follows the player's tray tip.
void AttachPlaylistWindow(player::Hooks& hooks, PlaylistWindow& window, player::Player& player,
                          const QWidget* beside = nullptr);
// Registers the jump window (SecondaryWindow::Jump), opens it from the
// playlist window's "ジャンプ" (J), and plays a chosen row as a double click
// in its list does, the playlist window showing that list with the row
// chosen. It hides with the other windows at the end.
void AttachJumpWindow(player::Hooks& hooks, JumpWindow& jump, PlaylistWindow& window);

}  // namespace quorvex::playlist
