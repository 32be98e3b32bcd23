// The playback core: the one current track, its loading and playing
// through the decoder library or the media control interface, the display
// texts that go with it, the timers it switches, and the playback monitor.
// UI thread only. No call here waits on audio: the engines play on their
// own threads, and loading lets pending window events run once.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/decoder.h"
#include "platform/media_control.h"
#include "player/display_texts.h"
#include "player/main_view.h"
#include "player/hooks.h"
#include "player/player_state.h"
#include "player/player_timers.h"
#include "settings/options.h"

namespace quorvex::player {

// Where a file was dropped (sets TrackFromList).
enum class DropTarget {
    WindowBody,  // the window, mainLabel, Picture1, Picture10, Picture6, taskPicture
    Button,      // cmdPicture, LyricsPicture, Picture5
};

class Player : public QObject {
    Q_OBJECT
  public:
    Player(platform::Decoder& decoder, platform::MediaControl& mci, MainView& view,
           settings::Options& options, QObject* parent = nullptr);

    PlayerState& state() { return state_; }
    SharedState& shared() { return shared_; }
    Hooks& hooks() { return hooks_; }
    PlayerTimers& timers() { return timers_; }
    settings::Options& options() { return options_; }
    platform::Decoder& decoder() { return decoder_; }
    platform::MediaControl& mci() { return mci_; }
    MainView& view() { return *view_; }
    // The skinned window replaces the start-up view.
    void setView(MainView& view) { view_ = &view; }

    // Track loading and playback control.
    void DetectFileType();
    void LoadTrack();
    void PlayTrack();
    void StopTrack();
    void TogglePause();
    void ToggleHighPitch();
    void ToggleLowPitch();
    void ToggleDoubleSpeed();
    // Back to normal speed (PitchMode normal) without touching the display:
    // the stop buttons and keys run it after stopping.
    void ResetSpeed();
    void SeekToPosition(double x, double width);
    // A drop of files (local paths, first one used).
    void DropFiles(const QStringList& paths, DropTarget target);
    void HandlePlaybackError();
    void RemoveCurrentFromLists();

    // Timer ticks.
    void PlaybackMonitorTick();  // Timer1
    void Timer4_Timer();
    void Timer5_Timer();

    // Display panel.
    void ShowStatus(int16_t state);  // 0 stands for PlayState
    void ShowTime(int32_t sec);
    void ClearDisplay();
    // "Quorvex  Ver 0.01" (start) or "Quorvex  Ver0.01" (after an error)
    // into mainLabel(0).
    void ShowVersionText(bool afterError);
    // The label handlers the settings reader runs once: mainLabel(8)'s mode
    // step, mainLabel(0)'s title/artist swap, mainLabel(2)'s time-mode flip.
    void StepPlayMode();
    // Sets PlayMode and shows its name in mainLabel(8) (a mode outside 0..3
    // has none: the label stays); PlayModeChanged follows.
    void SetPlayMode(int16_t mode);
    void SwapTitleLines();
    void FlipTimeMode();

    // The text of the title slot and the artist slot (TitleMode decides).
    QString titleSlot() const;
    QString artistSlot() const;

    // The version text forms.
    static QString VersionText(bool afterError);

  private:
    void letEventsRun();
    // Lets events run inside LoadTrack; false when they started another
    // load, which then owns the display and the state.
    bool letEventsRunDuringLoad(uint64_t load);
    void setTitleSlot(const QString& text);
    void setArtistSlot(const QString& text);
    void showLengthLabel();
    bool fileExists(const QString& path) const;
    bool openMediaFile(bool sequencer);
    int32_t mciNumber(const QString& command, int32_t replySize);
    void finishMediaLoad();
    void startPlaybackTimers(bool decoderFile);
    void afterPlayFailure(int32_t error, int32_t busyCode);
    void togglePitch(int16_t mode, int32_t percent);
    void UndoPitchMode(int16_t mode);

    platform::Decoder& decoder_;
    platform::MediaControl& mci_;
    MainView* view_;
    settings::Options& options_;
    PlayerState state_;
    SharedState shared_;
    Hooks hooks_;
    PlayerTimers timers_;
    uint64_t loadCount_ = 0;  // LoadTrack calls so far
};

// The number at the start of a media-control reply (blanks ignored),
// rounded to a whole number: "1234.5" gives 1234, "abc" 0.
int64_t ReplyNumber(const QString& reply);

}  // namespace quorvex::player
