// Ties the playlist code to the running player: the port over the player's
// state and operations, the player's hooks into the lists (next track, row
// counts, removing a failed file, MIDI titles), the row builder's decoder
// call and options, and the playlist window's shared state.
#pragma once

#include "platform/decoder.h"
#include "platform/random_source.h"
#include "platform/shell.h"
#include "player/player.h"
#include "playlist/playlist_window.h"
#include "playlist/playlists.h"

namespace quorvex::playlist {

PlayerPort MakePlayerPort(player::Player& player, platform::RandomSource& random);
// Row options from the player's settings: ListType, Check4 and Text1.
RowOptions RowOptionsOf(player::Player& player);
FileInfoReader DecoderFileInfo(platform::Decoder& decoder);
// Sets the port, the row builder and the player's playlist hooks.
void BindPlaylists(Playlists& lists, player::Player& player, platform::RandomSource& random);
// SavePlaylistFile's dialog: the shell's save dialog starting in CurDir.
void BindSaveDialog(Playlists& lists, platform::Shell& shell);
// The window's share of the state; keys still need KeyDown from the main window.
WindowPort MakeWindowPort(player::Player& player);
// Column widths and layout from the settings objects (FormList.PlayView).
void ApplyLayout(PlaylistWindow& window, player::Player& player);

}  // namespace quorvex::playlist
