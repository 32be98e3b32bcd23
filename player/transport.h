// The player as every input sees it: its state, the operations the
// transport commands are made of, the commands themselves as slots (each
// written once, here) and the player's news as signals. Buttons, panel
// gestures, hot keys, the main and tray menus, the playlist window and
// MPRIS all connect to these slots; windows and services connect to the
// signals. player::Player implements it; tests use fakes.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace quorvex::player {

class Transport : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // State (PlayState 0 stopped, 1 playing, 2 paused, 3 error, 4 loading,
    // 5 waiting for the device, 6/7 converter decoding/encoding).
    virtual int16_t PlayState() const = 0;
    virtual int16_t PitchMode() const = 0;
    virtual void SetPitchMode(int16_t mode) = 0;
    virtual int16_t FileType() const = 0;
    virtual int32_t TrackLenSec() const = 0;
    virtual int32_t PlayPosSec() const = 0;
    virtual int16_t LyricsPresent() const = 0;
    virtual void SetTrackFromList(int16_t value) = 0;
    virtual int16_t PlayMode() const = 0;
    // Sets PlayMode (the player shows its name; playModeChanged follows).
    virtual void SetPlayMode(int16_t mode) = 0;
    // Whether a track is named (CurrentFile is not empty).
    virtual bool HasTrack() const = 0;

    // The operations.
    virtual void PlayTrack() = 0;
    virtual void StopTrack() = 0;
    virtual void TogglePause() = 0;
    virtual void ToggleHighPitch() = 0;
    virtual void ToggleLowPitch() = 0;
    virtual void ToggleDoubleSpeed() = 0;
    virtual void NextTrack() = 0;
    virtual void PreviousTrack() = 0;
    // x of width (the seek bar's pixels, or seconds of the length).
    virtual void SeekToPosition(double x, double width) = 0;
    // A file dropped on the window: load and play it when it is playable.
    // playOnce: dropped on a transport button, the lyrics panel or the
    // control panel (TrackFromList 0); elsewhere TrackFromList is 1 in
    // REPEAT mode, else 0.
    virtual void DropFile(const QString& path, bool playOnce) = 0;
    // The decoder's speed calls used when the speed is reset.
    virtual void SetPitch(int32_t percent) = 0;
    virtual void SetStepPitch(int32_t step, int32_t base) = 0;

  public slots:
    // Stopped: plays from the list (TrackFromList 1); otherwise Stop.
    void PlayOrStop();
    // Plays from the list when stopped.
    void PlayIfStopped();
    // Plays the current track from its start whatever the state.
    void Play();
    // Paused: resumes; stopped with a track: plays it from the list.
    void PlayOrResume();
    // Unless stopped: stops, back to normal speed, TrackFromList 0.
    void Stop();
    // Playing or paused: pauses or resumes.
    void PauseOrResume();
    // Playing: pauses.
    void PauseIfPlaying();
    void Next();
    void Previous();
    // Back to normal speed (PitchMode 0) without touching the display.
    void ResetSpeed();
    // The mode label's step: SINGLE, REPEAT, PROGRAM, RANDOM and round.
    void StepPlayMode();

  signals:
    // The status word was shown: PlayState or PitchMode may have changed.
    void statusShown();
    // The track named by CurrentFile changed: loaded, or none after an error.
    void trackChanged();
    // The caption and tray tip texts of the track (empty: none).
    void trackTitleChanged(const QString& title, const QString& artist);
    // The playing track was moved to PlayPosSec.
    void seeked();
    void playModeChanged();
    // VolumePercent changed (the volume bar, a volume request, the mixer).
    void volumeChanged();
    // A volume request, percent 0..100 (the mixer sets it as the bar does).
    void volumeRequested(int percent);
};

}  // namespace quorvex::player
