// Track advance: the next and previous track of the play source and the
// shuffled order of a source. The player's playback monitor advances
// through NextTrack (its NextTrack hook).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "playlist/player_port.h"

namespace quorvex::playlist {

class Playlists;

// Reshuffles one source of count rows: the identity order, then every
// position k exchanged with a position drawn uniformly over the whole range.
void BuildRandomOrder(PlayerPort& port, int source, int count);

void NextTrack(Playlists& lists);
void PreviousTrack(Playlists& lists);

// The row NextTrack would play, settled ahead without touching the lists'
// positions or orders: a shuffle it would need is drawn now and kept here.
struct NextChoice {
    int source = 0;
    int row = 0;
    QString path;
    bool reshuffled = false;  // order and cursor replace the source's
    std::vector<int32_t> order;
    int32_t cursor = 0;
};
// The choice, or none when the source has no rows.
std::optional<NextChoice> ChooseNext(Playlists& lists);
// Makes a settled choice the current track (positions, order, CurrentFile,
// TrackFromList 1) without loading or playing it.
void TakeChoice(Playlists& lists, const NextChoice& choice);

// The visualization mode after mode, stepping through the 30 modes
// 0..6, 10..15, 20..24, 30..34, 40..42, 50..53 and back to 0.
int16_t NextViewType(int16_t mode);

}  // namespace quorvex::playlist
