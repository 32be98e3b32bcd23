// The desktop's media-player interface on the session bus (MPRIS 2:
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at
// /org/mpris/MediaPlayer2, bus name org.mpris.MediaPlayer2.quorvex), so
// that media keys, panels and playerctl reach the player. The mapping
// itself lives in mpris_model.*; this file only carries it over D-Bus.
// Without a session bus the program runs without it, silently.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/mpris_art.h"
#include "app/mpris_model.h"

namespace quorvex::player {
class Player;
struct Hooks;
}

namespace quorvex::app {

class MprisService : public QObject {
    Q_OBJECT
  public:
    // raise: brings the main window forward (out of the tray); quit: ends
    // the program as its exit menu item does.
    MprisService(player::Player& player, std::function<void()> raise, std::function<void()> quit,
                 QObject* parent = nullptr);
    ~MprisService() override;

    // Connects to the session bus and takes the bus name; false (and
    // nothing registered) without a session bus. Tried once.
    bool Register();
    bool registered() const { return registered_; }
    QString busName() const { return busName_; }

    // The player changed: recompute the status and signal what changed
    // (coalesced, after the current event).
    void Changed();
    // A new track was loaded (or none is): a fresh track id and metadata.
    void TrackChanged();
    // The player moved the track (any seek): the Seeked signal.
    void EmitSeeked();
    // The display was cleared: the art goes unless the track stays.
    void DisplayReset();
    // The track's tag was read again (a reload after an edit): its art too.
    void TagRead();

    // Calls of the adaptors.
    MprisControl& control() { return control_; }
    const MprisStatus& status() const { return status_; }
    int64_t positionUs() const { return control_.positionUs(); }
    void Raise() { if (raise_) raise_(); }
    void Quit() { if (quit_) quit_(); }
    void OpenUri(const QString& uri);
    void Seek(int64_t offsetUs);
    void SetPosition(const QString& trackId, int64_t positionUs);

    // OpenUri's work: play a local file (an absolute path or a file:// URI
    // naming a regular file) as a command line naming only it would.
    std::function<void(const QString& path)> openFile;

  private:
    void Update();
    MprisTrack CurrentTrack() const;
    QString artUrlOf(const QString& path);

    player::Player& p_;
    MprisControl control_;
    std::function<void()> raise_;
    std::function<void()> quit_;
    MprisStatus status_;
    MprisTrack track_;
    quint64 trackCount_ = 0;
    ArtCache art_;
    bool registered_ = false;
    bool attempted_ = false;
    bool updatePending_ = false;
    QString busName_;
};

// Keeps the service current: every shown status, track change, play mode
// change and volume change, the display cleared and the tag read again.
void AttachMpris(player::Player& player, MprisService& service);

}  // namespace quorvex::app
