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

// The identity order of count rows, every position then exchanged with a
// position drawn uniformly over the whole range.
std::vector<int32_t> RandomOrder(PlayerPort& port, int count) {
    std::vector<int32_t> order(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = 0; k < count; ++k) {
        const int r = Draw(port, count);
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(r)]);
    }
    return order;
}

void BuildRandomOrder(PlayerPort& port, int source, int count) {
    if (count < 1 || source < 0 || source > 3) return;
    port.state.RandomOrder[static_cast<size_t>(source)] = RandomOrder(port, count);
    port.state.RandomCursor[static_cast<size_t>(source)] = 0;
    port.state.RandomCursor[static_cast<size_t>(source) + 4] = count - 1;
}

std::optional<NextChoice> ChooseNext(Playlists& lists) {
    PlayerPort& port = lists.port();
    NextChoice c;
    c.source = CurrentSource(port);
    const auto s = static_cast<size_t>(c.source);
    const int count = lists.sourceCount(c.source);
    if (count == 0) return std::nullopt;
    if (port.state.PlayMode == 3) {
        c.cursor = port.state.RandomCursor[s] + 1;
        const bool stale = static_cast<int>(port.state.RandomOrder[s].size()) != count;
        if (c.cursor > port.state.RandomCursor[s + 4] || stale) {
            c.reshuffled = true;
            c.order = RandomOrder(port, count);
            c.cursor = 0;
            c.row = c.order[0];
        } else {
            c.row = OrderEntry(port, c.source, c.cursor);
        }
    } else {
        const int pos = port.state.ListPos[s];
        c.row = (pos >= 0 && pos < count - 1) ? pos + 1 : 0;
    }
    c.path = lists.sourcePath(c.source, c.row);
    return c;
}

void TakeChoice(Playlists& lists, const NextChoice& c) {
    PlayerPort& port = lists.port();
    const auto s = static_cast<size_t>(c.source);
    if (port.state.PlayMode == 3) {
        if (c.reshuffled) {
            port.state.RandomOrder[s] = c.order;
            port.state.RandomCursor[s + 4] = static_cast<int32_t>(c.order.size()) - 1;
        }
        port.state.RandomCursor[s] = c.cursor;
    }
    port.state.ListPos[s] = static_cast<int16_t>(c.row);
    port.state.CurrentFile = c.path;
    port.state.TrackFromList = 1;
}

void NextTrack(Playlists& lists) {
    const std::optional<NextChoice> c = ChooseNext(lists);
    if (!c) {
        lists.port().state.TrackFromList = 0;
        return;
    }
    TakeChoice(lists, *c);
    lists.port().LoadTrack();
    lists.port().PlayTrack();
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
