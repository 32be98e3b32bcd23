#include "playlist/track_advance.h"

#include <cmath>

#include "playlist/playlists.h"
#include "visual/view_modes.h"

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
    const auto& order = (*port.RandomOrder)[static_cast<size_t>(source)];
    if (cursor < 0 || cursor >= static_cast<int>(order.size())) return 0;
    return order[static_cast<size_t>(cursor)];
}

// Steps 4 and 5 of next and previous: the row becomes the current track and plays.
void PlayFromSource(Playlists& lists, int source, int row) {
    PlayerPort& port = lists.port();
    (*port.ListPos)[static_cast<size_t>(source)] = static_cast<int16_t>(row);
    *port.CurrentFile = lists.sourcePath(source, row);
    *port.TrackFromList = 1;
    if (port.LoadTrack) port.LoadTrack();
    if (port.PlayTrack) port.PlayTrack();
}

int CurrentSource(const PlayerPort& port) {
    if (*port.PlayFromCdList) return 3;
    const int n = *port.CurrentListNo;
    return n < 0 ? 0 : (n > 2 ? 2 : n);
}

}  // namespace

void BuildRandomOrder(PlayerPort& port, int source, int count) {
    if (count < 1 || source < 0 || source > 3) return;
    auto& order = (*port.RandomOrder)[static_cast<size_t>(source)];
    order.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = 0; k < count; ++k) {
        const int r = Draw(port, count);
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(r)]);
    }
    (*port.RandomCursor)[static_cast<size_t>(source)] = 0;
    (*port.RandomCursor)[static_cast<size_t>(source) + 4] = count - 1;
}

void NextTrack(Playlists& lists) {
    PlayerPort& port = lists.port();
    const int source = CurrentSource(port);
    const int count = lists.sourceCount(source);
    if (count == 0) {
        *port.TrackFromList = 0;
        return;
    }
    int row = 0;
    if (*port.PlayMode == 3) {
        int32_t& cursor = (*port.RandomCursor)[static_cast<size_t>(source)];
        ++cursor;
        const bool stale =
            static_cast<int>((*port.RandomOrder)[static_cast<size_t>(source)].size()) != count;
        if (cursor > (*port.RandomCursor)[static_cast<size_t>(source) + 4] || stale) {
            lists.BuildRandomOrder(source);
            cursor = 0;
        }
        row = OrderEntry(port, source, cursor);
    } else {
        const int pos = (*port.ListPos)[static_cast<size_t>(source)];
        row = (pos >= 0 && pos < count - 1) ? pos + 1 : 0;
    }
    PlayFromSource(lists, source, row);
}

void PreviousTrack(Playlists& lists) {
    PlayerPort& port = lists.port();
    const int source = CurrentSource(port);
    const int count = lists.sourceCount(source);
    if (count == 0) {
        *port.TrackFromList = 0;
        return;
    }
    int row = 0;
    if (*port.PlayMode == 3) {
        if (static_cast<int>((*port.RandomOrder)[static_cast<size_t>(source)].size()) != count) {
            lists.BuildRandomOrder(source);  // rows came or went since the last shuffle
        }
        int32_t& cursor = (*port.RandomCursor)[static_cast<size_t>(source)];
        --cursor;
        if (cursor < 0) cursor = (*port.RandomCursor)[static_cast<size_t>(source) + 4];
        row = OrderEntry(port, source, cursor);
    } else {
        const int pos = (*port.ListPos)[static_cast<size_t>(source)];
        row = (pos >= 1 && pos < count) ? pos - 1 : count - 1;
    }
    PlayFromSource(lists, source, row);
}

int16_t NextViewType(int16_t mode) { return static_cast<int16_t>(visual::RotateViewType(mode)); }

void PlaybackMonitorTick(Playlists& lists) {
    PlayerPort& port = lists.port();
    const int code = *port.FileType % 100;
    int engine = -1;  // 0 ended, 1 playing, anything else neither

    if (code < 10) {
        engine = port.DecoderGetState ? port.DecoderGetState(port.PlayPosSec) : -1;
    } else {
        QString reply;
        const int32_t err =
            port.MciSend ? port.MciSend(QStringLiteral("status MediaFile mode"), &reply) : 1;
        *port.MciReply = reply;
        if (err > 0) {
            if (port.HandlePlaybackError) port.HandlePlaybackError();
            return;
        }
        if (reply.toLower() == QLatin1String("stopped") && (code == 10 || code == 30 || code == 40)) {
            engine = 0;
        } else {
            engine = 1;
            QString pos;
            port.MciSend(QStringLiteral("status MediaFile position"), &pos);
            *port.MciReply = pos;
            bool ok = false;
            const qlonglong ms = pos.trimmed().toLongLong(&ok);
            *port.PlayPosSec = ok ? static_cast<int32_t>(ms / 1000) : 0;
            if (code == 20) {
                *port.PlayPosSec -= *port.CdTrackStart;
                if (*port.PlayPosSec >= *port.TrackLenSec) {
                    // A CD track ends where the next one begins.
                    if (port.ShowTime) port.ShowTime(*port.PlayPosSec);
                    engine = 0;
                    port.MciSend(QStringLiteral("stop MediaFile"), nullptr);
                }
            }
        }
    }

    if (port.IntroPlayOn && port.IntroPlayOn()) {
        const int t = port.IntroTime ? port.IntroTime() : 0;
        if (*port.PlayPosSec >= t && *port.PlayPosSec <= t + 2) engine = 0;
    }

    if (engine == 0) {
        const int count = lists.rowCount(*port.CurrentListNo);
        const int16_t mode = *port.PlayMode;
        const int16_t state = *port.PlayState;
        if (*port.TrackFromList != 0 && (mode == 2 || mode == 3) && state == 1 && count > 0) {
            NextTrack(lists);
        } else if (state == 1 && mode == 1 && *port.TrackFromList != 0) {
            if (port.PlayTrack) port.PlayTrack();
        } else if (state == 6) {
            if (port.StopTrack) port.StopTrack();
            if (port.ConversionDone) port.ConversionDone();
            if (port.RefreshFolderList) port.RefreshFolderList();
            if (port.LoadTrack) port.LoadTrack();
        } else {
            if (port.StopTrack) port.StopTrack();
        }
    } else if (engine == 1) {
        if (port.ShowTime) port.ShowTime(*port.PlayPosSec);
    }

    if (code >= 1 && code <= 4) {
        const int step = port.RotationStep ? port.RotationStep() : 0;
        const bool visual = port.VisualizationOn && port.VisualizationOn();
        if (visual && *port.PlayState == 1 && step > 0) {
            ++*port.ViewTicks;
            if (*port.ViewTicks >= 2 * step) {
                *port.ViewTicks = 0;
                *port.ViewType = NextViewType(*port.ViewType);
                if (*port.ViewType == 15 && port.ClearVisualPicture) port.ClearVisualPicture();
            }
        }
    }
}

}  // namespace quorvex::playlist
