// Attaches the playlist window to the running player: its share of the
// shared state, its column layout from the settings objects, and its
// start-up and shut-down steps.
#pragma once

#include "player/player.h"
#include "playlist/playlist_window.h"

namespace quorvex::playlist {

// The window's share of the state; keys still need KeyDown from the main window.
WindowPort MakeWindowPort(player::Player& player);
// Column widths and layout from the settings objects (FormList.PlayView).
void ApplyLayout(PlaylistWindow& window, player::Player& player);
// Registers the window (SecondaryWindow::List) and sets its steps: at start
// the geometry and layout from the settings objects and the current list,
// showing it when it was shown, the CD drive list; at the end its geometry
// and column widths handed back to the settings objects, hiding, closing.
void AttachPlaylistWindow(player::Hooks& hooks, PlaylistWindow& window, player::Player& player);

}  // namespace quorvex::playlist
