// Attaches the playlists to the running player: the port over the player's
// state and operations, the player's calls into the lists (next and
// previous track, row counts, removing a failed file, MIDI titles), the
// row builder's decoder call and options, and the list file's start-up and
// shut-down steps.
#pragma once

#include "platform/decoder.h"
#include "platform/random_source.h"
#include "platform/shell.h"
#include "player/player.h"
#include "playlist/playlists.h"

namespace quorvex::playlist {

PlayerPort MakePlayerPort(player::Player& player, platform::RandomSource& random);
// Row options from the player's settings: ListType, Check4 and Text1.
RowOptions RowOptionsOf(player::Player& player);
FileInfoReader DecoderFileInfo(platform::Decoder& decoder);
// Sets the port and the row builder, the hooks' playlist calls, and the
// start-up step that reads the list file of the program folder (rows,
// ListPos, random orders) and the shut-down step that writes it.
void AttachPlaylists(player::Hooks& hooks, Playlists& lists, player::Player& player,
                     platform::RandomSource& random);
// SavePlaylistFile's dialog: the shell's save dialog starting in CurDir.
void BindSaveDialog(Playlists& lists, platform::Shell& shell);

}  // namespace quorvex::playlist
