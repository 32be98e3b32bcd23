// What the playlist code needs from the player: pointers to the player
// state it reads and writes, and the player operations it calls. The
// application binds these to the player's own state and methods; tests bind
// them to a local state and a fake engine. Every pointer must be set.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quorvex::playlist {

struct PlayerPort {
    // Player state (types as the player keeps them).
    QString* CurrentFile = nullptr;
    int16_t* FileType = nullptr;
    int16_t* PlayState = nullptr;
    int16_t* TrackFromList = nullptr;
    int16_t* PlayMode = nullptr;  // 0 SINGLE, 1 REPEAT, 2 PROGRAM, 3 RANDOM
    int16_t* CurrentListNo = nullptr;
    bool* PlayFromCdList = nullptr;
    std::array<int16_t, 4>* ListPos = nullptr;  // 3: the CD track list
    std::array<std::vector<int32_t>, 4>* RandomOrder = nullptr;
    std::array<int32_t, 8>* RandomCursor = nullptr;  // 0..3 cursors, 4..7 last positions
    bool* ListChanged = nullptr;

    // Player operations.
    std::function<void()> LoadTrack;
    std::function<void()> PlayTrack;
    std::function<void()> StopTrack;

    // The playlist window's folder file list (File1) refreshed; the window
    // sets it, the player's RefreshFolderList hook calls it.
    std::function<void()> RefreshFolderList;

    // The CD browser's track list (File2): entry count and a track's path.
    std::function<int()> CdTrackCount;
    std::function<QString(int index)> CdTrackPath;

    // Uniform number in [0, 1) from the program's generator.
    std::function<double()> Random;
};

}  // namespace quorvex::playlist
