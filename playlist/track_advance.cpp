#include "playlist/track_advance.h"

#include <cmath>

#include "playlist/playlists.h"
#include "player/view_modes.h"

namespace quorvex::playlist {

namespace {

// Whole part of (random fraction times count), kept inside 0..count-1.
int Draw(PlayerPort& port, int count) {
    const double r = port.Random ? port.Random() : 0.0;
    int v = static_cast<int>(std::floor(r * count));
    if (v < 0) v = 0;
    if (v >= count) v = count - 1;
    return v;
}

int OrderEntry(PlayerPort& port, int source, int cursor) {
    const auto& order = port.state.RandomOrder[static_cast<size_t>(source)];
    if (cursor < 0 || cursor >= static_cast<int>(order.size())) return 0;
    return order[static_cast<size_t>(cursor)];
}

// The chosen row of a source becomes the current track and plays.
void PlayFromSource(Playlists& lists, int source, int row) {
    PlayerPort& port = lists.port();
    port.state.ListPos[static_cast<size_t>(source)] = static_cast<int16_t>(row);
    port.state.CurrentFile = lists.sourcePath(source, row);
    port.state.TrackFromList = 1;
    port.LoadTrack();
    port.PlayTrack();
}

int CurrentSource(const PlayerPort& port) {
    if (port.state.PlayFromCdList) return 3;
    const int n = port.state.CurrentListNo;
    return n < 0 ? 0 : (n > 2 ? 2 : n);
}

}  // namespace

void BuildRandomOrder(PlayerPort& port, int source, int count) {
    if (count < 1 || source < 0 || source > 3) return;
    auto& order = port.state.RandomOrder[static_cast<size_t>(source)];
    order.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = 0; k < count; ++k) {
        const int r = Draw(port, count);
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(r)]);
    }
    port.state.RandomCursor[static_cast<size_t>(source)] = 0;
    port.state.RandomCursor[static_cast<size_t>(source) + 4] = count - 1;
}

void NextTrack(Playlists& lists) {
    PlayerPort& port = lists.port();
    const int source = CurrentSource(port);
    const int count = lists.sourceCount(source);
    if (count == 0) {
        port.state.TrackFromList = 0;
        return;
    }
    int row = 0;
    if (port.state.PlayMode == 3) {
        int32_t& cursor = port.state.RandomCursor[static_cast<size_t>(source)];
        ++cursor;
        const bool stale =
            static_cast<int>(port.state.RandomOrder[static_cast<size_t>(source)].size()) != count;
        if (cursor > port.state.RandomCursor[static_cast<size_t>(source) + 4] || stale) {
            lists.BuildRandomOrder(source);
            cursor = 0;
        }
        row = OrderEntry(port, source, cursor);
    } else {
        const int pos = port.state.ListPos[static_cast<size_t>(source)];
        row = (pos >= 0 && pos < count - 1) ? pos + 1 : 0;
    }
    PlayFromSource(lists, source, row);
}

void PreviousTrack(Playlists& lists) {
    PlayerPort& port = lists.port();
    const int source = CurrentSource(port);
    const int count = lists.sourceCount(source);
    if (count == 0) {
        port.state.TrackFromList = 0;
        return;
    }
    int row = 0;
    if (port.state.PlayMode == 3) {
        if (static_cast<int>(port.state.RandomOrder[static_cast<size_t>(source)].size()) != count) {
            lists.BuildRandomOrder(source);  // rows came or went since the last shuffle
        }
        int32_t& cursor = port.state.RandomCursor[static_cast<size_t>(source)];
        --cursor;
        if (cursor < 0) cursor = port.state.RandomCursor[static_cast<size_t>(source) + 4];
        row = OrderEntry(port, source, cursor);
    } else {
        const int pos = port.state.ListPos[static_cast<size_t>(source)];
        row = (pos >= 1 && pos < count) ? pos - 1 : count - 1;
    }
    PlayFromSource(lists, source, row);
}

int16_t NextViewType(int16_t mode) { return static_cast<int16_t>(player::RotateViewType(mode)); }

}  // namespace quorvex::playlist
