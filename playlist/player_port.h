// What the playlist code needs from the player: the player's state objects
// it reads and writes, and the player operations it calls. The application
// binds these to the player's own state and methods (MakePlayerPort); tests
// bind them to a state of their own and a fake engine.
#pragma once

#include <QString>

#include <functional>

#include "player/player_state.h"

namespace quorvex::playlist {

struct PlayerPort {
    PlayerPort(player::PlayerState& state, player::SharedState& shared)
        : state(state), shared(shared) {}

    // CurrentFile, FileType, PlayState, TrackFromList, PlayMode,
    // CurrentListNo, PlayFromCdList, ListPos (3: the CD track list),
    // RandomOrder, RandomCursor (0..3 cursors, 4..7 last positions).
    player::PlayerState& state;
    // ListChanged.
    player::SharedState& shared;

    // Player operations (nothing until bound).
    std::function<void()> LoadTrack = [] {};
    std::function<void()> PlayTrack = [] {};
    std::function<void()> StopTrack = [] {};

    // The playlist window's folder file list (File1) refreshed; the window
    // sets it; the player's folderContentsChanged runs it.
    std::function<void()> RefreshFolderList;

    // The CD browser's track list (File2): entry count and a track's path.
    std::function<int()> CdTrackCount;
    std::function<QString(int index)> CdTrackPath;

    // Uniform number in [0, 1) from the program's generator.
    std::function<double()> Random;
};

}  // namespace quorvex::playlist
