// Track advance: the playback monitor's tick (position, intro play, the end
// rules, the visualization-mode rotation), the next and previous track of
// the play source, and the shuffled order of a source.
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

// One Timer1 tick.
void PlaybackMonitorTick(Playlists& lists);

// The visualization mode after mode, stepping through the 30 modes
// 0..6, 10..15, 20..24, 30..34, 40..42, 50..53 and back to 0.
int16_t NextViewType(int16_t mode);

}  // namespace quorvex::playlist
