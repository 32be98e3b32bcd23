// The tag editor's port over the running player and the playlists.
#pragma once

#include "platform/shell.h"
#include "player/player.h"
#include "playlist/playlists.h"
#include "tags/tag_editor.h"

namespace quorvex::tags {

// The player's state, decoder, display labels (title lines by TitleMode),
// type detection and loading; ReName and ReNameS from the options window's
// Check3 and Text1; rows renamed in the three lists; the playlist window's
// folder list through the player's folderContentsChanged; the shell's
// critical message boxes.
TagEditorPort MakeTagEditorPort(player::Player& player, playlist::Playlists& lists,
                                platform::Shell& shell);

}  // namespace quorvex::tags
