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
    QString CurrentFile;
    int16_t FileType = 3;
    int16_t PlayState = 0;
    int16_t TrackFromList = 0;
    int16_t PlayMode = 0;
    int16_t CurrentListNo = 0;
    bool PlayFromCdList = false;
    std::array<int16_t, 4> ListPos{-1, -1, -1, -1};
    std::array<std::vector<int32_t>, 4> RandomOrder;
    std::array<int32_t, 8> RandomCursor{};
    bool ListChanged = false;

    // Script.
    std::deque<double> randoms;  // drawn first; then 0.0
    QStringList cdTracks;

    // What happened.
    QStringList played;  // CurrentFile at every PlayTrack
    QStringList loaded;
    QStringList log;     // "load", "play", "stop", "refresh"

    PlayerPort port() {
        PlayerPort p;
        p.CurrentFile = &CurrentFile;
        p.FileType = &FileType;
        p.PlayState = &PlayState;
        p.TrackFromList = &TrackFromList;
        p.PlayMode = &PlayMode;
        p.CurrentListNo = &CurrentListNo;
        p.PlayFromCdList = &PlayFromCdList;
        p.ListPos = &ListPos;
        p.RandomOrder = &RandomOrder;
        p.RandomCursor = &RandomCursor;
        p.ListChanged = &ListChanged;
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
