// Track advance: the next and previous track of the play source and the
// shuffled order of a source. The player's playback monitor advances
// through NextTrack (its NextTrack hook).
#pragma once

#include <cstdint>

#include "playlist/player_port.h"

namespace quorvex::playlist {

class Playlists;

// Reshuffles one source of count rows: the identity order, then every
// position k exchanged with a position drawn uniformly over the whole range.
void BuildRandomOrder(PlayerPort& port, int source, int count);

void NextTrack(Playlists& lists);
void PreviousTrack(Playlists& lists);

// The visualization mode after mode, stepping through the 30 modes
// 0..6, 10..15, 20..24, 30..34, 40..42, 50..53 and back to 0.
int16_t NextViewType(int16_t mode);

}  // namespace quorvex::playlist
