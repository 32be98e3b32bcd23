#include "app/mpris_model.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "player/player.h"

namespace quorvex::app {

using player::kPaused;
using player::kPlaying;
using player::kStopped;

bool MprisStatus::operator==(const MprisStatus& o) const {
    return playbackStatus == o.playbackStatus && canPlay == o.canPlay && canPause == o.canPause &&
           canSeek == o.canSeek && canGoNext == o.canGoNext && canGoPrevious == o.canGoPrevious &&
           loopStatus == o.loopStatus && shuffle == o.shuffle && volume == o.volume &&
           track.trackId == o.track.trackId && track.path == o.track.path &&
           track.title == o.track.title && track.artist == o.track.artist &&
           track.album == o.track.album && track.lengthUs == o.track.lengthUs &&
           track.artUrl == o.track.artUrl;
}

QString PlaybackStatusOf(int16_t playState) {
    if (playState == kPlaying) return QStringLiteral("Playing");
    if (playState == kPaused) return QStringLiteral("Paused");
    return QStringLiteral("Stopped");
}

QString LoopStatusOf(int16_t playMode) {
    switch (playMode) {
        case player::kRepeat:
            return QStringLiteral("Track");
        case player::kProgram:
        case player::kRandom:
            return QStringLiteral("Playlist");
        default:
            return QStringLiteral("None");
    }
}

bool ShuffleOf(int16_t playMode) { return playMode == player::kRandom; }

int16_t ModeOfLoopStatus(const QString& loopStatus, int16_t current) {
    if (loopStatus == QLatin1String("None")) return player::kSingle;
    if (loopStatus == QLatin1String("Track")) return player::kRepeat;
    if (loopStatus == QLatin1String("Playlist")) {
        return current == player::kRandom ? player::kRandom : player::kProgram;
    }
    return -1;
}

int16_t ModeOfShuffle(bool shuffle, int16_t current) {
    if (shuffle) return player::kRandom;
    return current == player::kRandom ? int16_t{player::kProgram} : current;
}

int VolumePercentOf(double volume) {
    if (std::isnan(volume)) return -1;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

namespace {

bool Converting(int16_t playState) {
    return playState == player::kConvDecode || playState == player::kConvEncode;
}

}  // namespace

MprisStatus StatusOf(const player::PlayerState& st, const MprisTrack& track, int listRows) {
    MprisStatus s;
    s.playbackStatus = PlaybackStatusOf(st.PlayState);
    s.track = track;
    s.loopStatus = LoopStatusOf(st.PlayMode);
    s.shuffle = ShuffleOf(st.PlayMode);
    if (Converting(st.PlayState)) return s;  // the converter holds the player
    const bool playingOrPaused = st.PlayState == kPlaying || st.PlayState == kPaused;
    s.canPlay = !st.CurrentFile.isEmpty();
    s.canPause = playingOrPaused;
    s.canSeek = playingOrPaused && st.TrackLenSec > 0;
    s.canGoNext = listRows > 0;
    s.canGoPrevious = listRows > 0;
    return s;
}

QVariantMap MetadataOf(const MprisTrack& track) {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             track.trackId.isEmpty() ? QString::fromLatin1(kMprisNoTrack) : track.trackId);
    if (track.path.isEmpty()) return m;
    if (track.lengthUs > 0) m.insert(QStringLiteral("mpris:length"), qlonglong{track.lengthUs});
    if (!track.title.isEmpty()) m.insert(QStringLiteral("xesam:title"), track.title);
    if (!track.artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
    if (!track.album.isEmpty()) m.insert(QStringLiteral("xesam:album"), track.album);
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(track.path).toString(QUrl::FullyEncoded));
    if (!track.artUrl.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return m;
}

QStringList ChangedProperties(const MprisStatus& a, const MprisStatus& b) {
    QStringList names;
    if (a.playbackStatus != b.playbackStatus) names << QStringLiteral("PlaybackStatus");
    if (a.canPlay != b.canPlay) names << QStringLiteral("CanPlay");
    if (a.canPause != b.canPause) names << QStringLiteral("CanPause");
    if (a.canSeek != b.canSeek) names << QStringLiteral("CanSeek");
    if (a.canGoNext != b.canGoNext) names << QStringLiteral("CanGoNext");
    if (a.canGoPrevious != b.canGoPrevious) names << QStringLiteral("CanGoPrevious");
    if (a.loopStatus != b.loopStatus) names << QStringLiteral("LoopStatus");
    if (a.shuffle != b.shuffle) names << QStringLiteral("Shuffle");
    if (a.volume != b.volume) names << QStringLiteral("Volume");
    if (MetadataOf(a.track) != MetadataOf(b.track)) names << QStringLiteral("Metadata");
    return names;
}

QString LocalPathOfUri(const QString& uri) {
    if (uri.startsWith('/')) return uri;
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return path.startsWith('/') ? path : QString();
}

// The requests.

MprisStatus MprisControl::status(const MprisTrack& track) const {
    const auto& st = p_.state();
    const auto& rows = p_.hooks().player.ListRowCount;
    int listRows = 0;
    if (st.PlayFromCdList) {
        listRows = 1;  // the CD track list walks the disc
    } else if (rows) {
        listRows = rows(st.CurrentListNo);
    }
    MprisStatus s = StatusOf(st, track, listRows);
    s.volume = p_.shared().VolumePercent / 100.0;
    return s;
}

int64_t MprisControl::positionUs() const {
    const auto& st = p_.state();
    if (st.PlayState != kPlaying && st.PlayState != kPaused) return 0;
    return int64_t{st.PlayPosSec} * 1000000;
}

bool MprisControl::converting() const { return Converting(p_.state().PlayState); }

// The converter holds the player: the transport commands wait for it.
void MprisControl::Play() {
    if (!converting()) p_.PlayOrResume();
}

void MprisControl::Pause() { p_.PauseIfPlaying(); }

void MprisControl::PlayPause() {
    const int16_t s = p_.state().PlayState;
    if (s == kPlaying || s == kPaused) {
        p_.PauseOrResume();
    } else {
        Play();
    }
}

void MprisControl::Stop() {
    if (!converting()) p_.Stop();
}

void MprisControl::Next() {
    if (!converting()) p_.Next();
}

void MprisControl::Previous() {
    if (!converting()) p_.Previous();
}

// The player seeks in whole seconds, as the seek bar does.
void MprisControl::seekTo(int64_t positionUs) {
    p_.SeekToPosition(static_cast<double>(positionUs) / 1e6, p_.state().TrackLenSec);
}

bool MprisControl::Seek(int64_t offsetUs) {
    const auto& st = p_.state();
    if ((st.PlayState != kPlaying && st.PlayState != kPaused) || st.TrackLenSec <= 0) return false;
    const int64_t lengthUs = int64_t{st.TrackLenSec} * 1000000;
    int64_t target = positionUs();
    // Saturating: a huge offset must not wrap around.
    if (offsetUs > 0 && target > INT64_MAX - offsetUs) {
        target = INT64_MAX;
    } else if (offsetUs < 0 && target < INT64_MIN - offsetUs) {
        target = INT64_MIN;
    } else {
        target += offsetUs;
    }
    if (target > lengthUs) {
        Next();
        return false;
    }
    seekTo(target < 0 ? 0 : target);
    return true;
}

bool MprisControl::SetPosition(const QString& trackId, const QString& currentTrackId,
                               int64_t positionUs) {
    const auto& st = p_.state();
    if ((st.PlayState != kPlaying && st.PlayState != kPaused) || st.TrackLenSec <= 0) return false;
    if (trackId != currentTrackId || positionUs < 0) return false;
    if (positionUs > int64_t{st.TrackLenSec} * 1000000) return false;
    seekTo(positionUs);
    return true;
}

void MprisControl::SetLoopStatus(const QString& loopStatus) {
    const int16_t mode = ModeOfLoopStatus(loopStatus, p_.state().PlayMode);
    if (mode >= 0 && mode != p_.state().PlayMode) p_.SetPlayMode(mode);
}

void MprisControl::SetShuffle(bool shuffle) {
    const int16_t mode = ModeOfShuffle(shuffle, p_.state().PlayMode);
    if (mode != p_.state().PlayMode) p_.SetPlayMode(mode);
}

void MprisControl::SetVolume(double volume) {
    const int percent = VolumePercentOf(volume);
    if (percent >= 0) p_.SetVolume(percent);
}

}  // namespace quorvex::app
