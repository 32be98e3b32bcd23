#include "player/transport.h"

#include "player/player_state.h"

namespace quorvex::player {

void Transport::PlayOrStop() {
    if (PlayState() == kStopped) {
        SetTrackFromList(1);
        PlayTrack();
    } else {
        Stop();
    }
}

void Transport::PlayIfStopped() {
    if (PlayState() == kStopped) PlayOrStop();
}

void Transport::Play() {
    SetTrackFromList(1);
    PlayTrack();
}

void Transport::PlayOrResume() {
    if (PlayState() == kPaused) {
        TogglePause();
    } else if (PlayState() == kStopped && HasTrack()) {
        Play();
    }
}

void Transport::Stop() {
    if (PlayState() == kStopped) return;
    StopTrack();
    ResetSpeed();
    SetTrackFromList(0);
}

void Transport::PauseOrResume() {
    if (PlayState() == kPlaying || PlayState() == kPaused) TogglePause();
}

void Transport::PauseIfPlaying() {
    if (PlayState() == kPlaying) TogglePause();
}

void Transport::Next() {
    SetTrackFromList(1);
    NextTrack();
}

void Transport::Previous() {
    SetTrackFromList(2);
    PreviousTrack();
}

void Transport::ResetSpeed() {
    UndoPitchModeCalls(
        PitchMode(), [this](int32_t percent) { SetPitch(percent); },
        [this](int32_t step, int32_t base) { SetStepPitch(step, base); });
    SetPitchMode(kPitchNormal);
}

void Transport::StepPlayMode() {
    // VB-style modulo: a negative mode stays negative and shows no name.
    SetPlayMode(static_cast<int16_t>((PlayMode() + 1) % 4));
}

}  // namespace quorvex::player
