// A player state and scripted operations bound to a PlayerPort, for tests.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <vector>

#include "playlist/player_port.h"

namespace quorvex::playlist::testing {

struct FakePlayer {
    FakePlayer() { state.FileType = 3; }
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    player::PlayerState state;
    player::SharedState shared;
    // The fields the tests read and set, by their player names.
    QString& CurrentFile = state.CurrentFile;
    int16_t& FileType = state.FileType;
    int16_t& PlayState = state.PlayState;
    int16_t& TrackFromList = state.TrackFromList;
    int16_t& PlayMode = state.PlayMode;
    int16_t& CurrentListNo = state.CurrentListNo;
    bool& PlayFromCdList = state.PlayFromCdList;
    std::array<int16_t, 4>& ListPos = state.ListPos;
    std::array<std::vector<int32_t>, 4>& RandomOrder = state.RandomOrder;
    std::array<int32_t, 8>& RandomCursor = state.RandomCursor;
    bool& ListChanged = shared.ListChanged;

    // Script.
    std::deque<double> randoms;  // drawn first; then 0.0
    QStringList cdTracks;

    // What happened.
    QStringList played;  // CurrentFile at every PlayTrack
    QStringList loaded;
    QStringList log;     // "load", "play", "stop", "refresh"

    PlayerPort port() {
        PlayerPort p(state, shared);
        p.LoadTrack = [this] {
            loaded << CurrentFile;
            log << "load";
            PlayState = 0;
        };
        p.PlayTrack = [this] {
            played << CurrentFile;
            log << "play";
            PlayState = 1;
        };
        p.StopTrack = [this] {
            log << "stop";
            PlayState = 0;
        };
        p.RefreshFolderList = [this] { log << "refresh"; };
        p.CdTrackCount = [this] { return static_cast<int>(cdTracks.size()); };
        p.CdTrackPath = [this](int i) { return "/dev/sr0/" + cdTracks[i]; };
        p.Random = [this] {
            if (randoms.empty()) return 0.0;
            const double r = randoms.front();
            randoms.pop_front();
            return r;
        };
        return p;
    }
};

}  // namespace quorvex::playlist::testing
