// A player state and a scripted engine bound to a PlayerPort, for tests.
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
    int32_t TrackLenSec = 0;
    int32_t PlayPosSec = 0;
    int32_t CdTrackStart = 0;
    QString MciReply;
    int16_t TrackFromList = 0;
    int16_t PlayMode = 0;
    int16_t CurrentListNo = 0;
    bool PlayFromCdList = false;
    std::array<int16_t, 4> ListPos{-1, -1, -1, -1};
    std::array<std::vector<int32_t>, 4> RandomOrder;
    std::array<int32_t, 8> RandomCursor{};
    int16_t ViewTicks = 0;
    int16_t ViewType = 0;
    bool ListChanged = false;

    // Engine script.
    int32_t decoderState = 1;  // what vbmp3_getState answers
    int32_t decoderPos = 0;
    QString mciMode = "playing";
    qint64 mciPosMs = 0;
    int32_t mciError = 0;
    bool introOn = false;
    int introTime = 10;
    int rotationStep = 0;
    bool visualOn = false;
    std::deque<double> randoms;  // drawn first; then 0.0
    QStringList cdTracks;

    // What happened.
    QStringList played;  // CurrentFile at every PlayTrack
    QStringList loaded;
    QStringList log;     // "load", "play", "stop", "error", "done", "mci:<cmd>", "clear15"

    PlayerPort port() {
        PlayerPort p;
        p.CurrentFile = &CurrentFile;
        p.FileType = &FileType;
        p.PlayState = &PlayState;
        p.TrackLenSec = &TrackLenSec;
        p.PlayPosSec = &PlayPosSec;
        p.CdTrackStart = &CdTrackStart;
        p.MciReply = &MciReply;
        p.TrackFromList = &TrackFromList;
        p.PlayMode = &PlayMode;
        p.CurrentListNo = &CurrentListNo;
        p.PlayFromCdList = &PlayFromCdList;
        p.ListPos = &ListPos;
        p.RandomOrder = &RandomOrder;
        p.RandomCursor = &RandomCursor;
        p.ViewTicks = &ViewTicks;
        p.ViewType = &ViewType;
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
        p.HandlePlaybackError = [this] {
            log << "error";
            PlayState = 3;
        };
        p.ShowTime = [](int32_t) {};
        p.DecoderGetState = [this](int32_t* sec) {
            *sec = decoderPos;
            return decoderState;
        };
        p.MciSend = [this](const QString& cmd, QString* reply) {
            log << "mci:" + cmd;
            if (mciError) return mciError;
            if (reply && cmd.endsWith("mode")) *reply = mciMode;
            if (reply && cmd.endsWith("position")) *reply = QString::number(mciPosMs);
            return 0;
        };
        p.IntroPlayOn = [this] { return introOn; };
        p.IntroTime = [this] { return introTime; };
        p.RotationStep = [this] { return rotationStep; };
        p.VisualizationOn = [this] { return visualOn; };
        p.ClearVisualPicture = [this] { log << "clear15"; };
        p.ConversionDone = [this] {
            log << "done";
            CurrentFile = "/conv/source.wav";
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
