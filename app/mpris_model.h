// What the desktop's media-player interface (MPRIS 2) shows of the player,
// and the requests it makes of it, without D-Bus: the status, the track's
// metadata and the capabilities follow PlayerState; the requests run the
// same player operations as the skin's transport buttons, mode label and
// volume bar. The service in mpris_service.* puts this on the session bus.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

namespace quorvex::player {
class Player;
struct PlayerState;
}

namespace quorvex::app {

// The object path of "no track".
inline constexpr char kMprisNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The loaded track as the interface names it.
struct MprisTrack {
    QString trackId;  // an object path; kMprisNoTrack when none is loaded
    QString path;     // local file path
    QString title;
    QString artist;
    QString album;
    int64_t lengthUs = 0;
    QString artUrl;   // file:// URL of the cover art; empty when there is none
};

// The properties of org.mpris.MediaPlayer2.Player that follow the player.
struct MprisStatus {
    QString playbackStatus;  // "Playing", "Paused" or "Stopped"
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    QString loopStatus = QStringLiteral("None");
    bool shuffle = false;
    double volume = 0;  // 0.0..1.0
    MprisTrack track;

    bool operator==(const MprisStatus& o) const;
};

// "Playing" for PlayState 1, "Paused" for 2, "Stopped" for every other
// state (stopped, error, loading, waiting for the device, converting).
QString PlaybackStatusOf(int16_t playState);

// The play mode as LoopStatus and Shuffle: single "None", repeat "Track",
// program "Playlist"; random shuffles and goes on through the list, so it
// is "Playlist" too. A mode outside 0..3 reads as single.
QString LoopStatusOf(int16_t playMode);
bool ShuffleOf(int16_t playMode);
// The play mode after setting LoopStatus or Shuffle in mode `current`; -1
// for an unknown LoopStatus. "Playlist" keeps random (it already loops the
// list); shuffle off from random is program.
int16_t ModeOfLoopStatus(const QString& loopStatus, int16_t current);
int16_t ModeOfShuffle(bool shuffle, int16_t current);
// A Volume of 0.0..1.0 as the volume bar's percentage, limited to 0..100;
// -1 for NaN.
int VolumePercentOf(double volume);

// The status of the player (Volume aside: MprisControl::status adds it).
// listRows: the rows of the play source (the
// next and previous buttons have nothing to walk without them).
MprisStatus StatusOf(const player::PlayerState& state, const MprisTrack& track, int listRows);

// The Metadata map: mpris:trackid (as its text), mpris:length (µs),
// xesam:title, xesam:artist (a list), xesam:album, xesam:url (file://),
// mpris:artUrl.
// Empty texts are left out; with no track only the track id.
QVariantMap MetadataOf(const MprisTrack& track);

// The names of the properties whose values differ between two statuses.
QStringList ChangedProperties(const MprisStatus& before, const MprisStatus& after);

// A file:// URI or a plain absolute path as a local path; empty for any
// other scheme or a relative path.
QString LocalPathOfUri(const QString& uri);

// The requests, run on the player as the transport buttons run them.
class MprisControl {
  public:
    explicit MprisControl(player::Player& player) : p_(player) {}

    // Current status (listRows from the playlists' row count hook).
    MprisStatus status(const MprisTrack& track) const;
    int64_t positionUs() const;

    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    // Relative seek in µs; beyond the end it is Next, before the start the
    // start. False when nothing was sought (not seekable, or Next).
    bool Seek(int64_t offsetUs);
    // Absolute seek; ignored unless trackId names the loaded track and the
    // position lies within it. True when it sought.
    bool SetPosition(const QString& trackId, const QString& currentTrackId, int64_t positionUs);
    // The play mode as the mode label sets it; unknown names are ignored.
    void SetLoopStatus(const QString& loopStatus);
    void SetShuffle(bool shuffle);
    // The volume as the volume bar sets it (through the SetVolume hook).
    void SetVolume(double volume);

  private:
    bool converting() const;
    void seekTo(int64_t positionUs);
    player::Player& p_;
};

}  // namespace quorvex::app
