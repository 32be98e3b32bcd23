// What the main window needs from the player: the shared player state it
// reads and writes, and the playback operations its buttons, keys, gestures
// and menus call. The program's player implements it; tests use a fake.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::mainwindow {

class PlayerActions {
  public:
    virtual ~PlayerActions() = default;

    // Player state (PlayState 0 stopped, 1 playing, 2 paused, 3 error,
    // 4 loading, 5 waiting for the device, 6/7 converter decoding/encoding).
    virtual int16_t PlayState() const = 0;
    virtual int16_t PitchMode() const = 0;
    virtual void SetPitchMode(int16_t mode) = 0;
    virtual int16_t FileType() const = 0;
    virtual int32_t TrackLenSec() const = 0;
    virtual int32_t PlayPosSec() const = 0;
    virtual int16_t LyricsPresent() const = 0;
    virtual void SetTrackFromList(int16_t value) = 0;
    virtual int16_t PlayMode() const = 0;
    virtual void SetPlayMode(int16_t mode) = 0;

    // Playback operations.
    virtual void PlayTrack() = 0;
    virtual void StopTrack() = 0;
    virtual void TogglePause() = 0;
    virtual void ToggleHighPitch() = 0;
    virtual void ToggleLowPitch() = 0;
    virtual void ToggleDoubleSpeed() = 0;
    virtual void NextTrack() = 0;
    virtual void PreviousTrack() = 0;
    // x and the seek bar's inner width in pixels.
    virtual void SeekToPosition(int32_t x, int32_t width) = 0;
    // A file dropped on the window: load and play it when it is playable.
    // playOnce: dropped on a transport button, the lyrics panel or the
    // control panel (TrackFromList 0); elsewhere TrackFromList is 1 in
    // REPEAT mode, else 0.
    virtual void DropFile(const QString& path, bool playOnce) = 0;

    // The decoder's speed calls used when the speed is reset.
    virtual void SetPitch(int32_t percent) = 0;                 // vbmp3_setPitch
    virtual void SetStepPitch(int32_t step, int32_t base) = 0;  // vbmp3_setStepPitch
};

}  // namespace quorvex::mainwindow
