// The playback core: the one current track, its loading and playing
// through the decoder library or the media control interface, the display
// texts that go with it, the timers it switches, and the playback monitor.
// UI thread only. No call here waits on audio: the engines play on their
// own threads, and loading lets pending window events run once.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/decoder.h"
#include "platform/media_control.h"
#include "player/decoder_engine.h"
#include "player/display_texts.h"
#include "player/hooks.h"
#include "player/main_view.h"
#include "player/media_engine.h"
#include "player/player_state.h"
#include "player/player_timers.h"
#include "player/track_engine.h"
#include "player/transport.h"
#include "settings/options.h"

namespace quorvex::player {

// Where a file was dropped (sets TrackFromList).
enum class DropTarget {
    WindowBody,  // the window, mainLabel, Picture1, Picture10, Picture6, taskPicture
    Button,      // cmdPicture, LyricsPicture, Picture5
};

class Player : public Transport {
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
    // The engine of the current track's type; nullptr for a type no
    // engine plays.
    TrackEngine* engine();

    // Transport: state and operations.
    int16_t PlayState() const override { return state_.PlayState; }
    int16_t PitchMode() const override { return state_.PitchMode; }
    void SetPitchMode(int16_t mode) override { state_.PitchMode = mode; }
    int16_t FileType() const override { return state_.FileType; }
    int32_t TrackLenSec() const override { return state_.TrackLenSec; }
    int32_t PlayPosSec() const override { return state_.PlayPosSec; }
    int16_t LyricsPresent() const override { return state_.LyricsPresent; }
    void SetTrackFromList(int16_t value) override { state_.TrackFromList = value; }
    int16_t PlayMode() const override { return state_.PlayMode; }
    // Sets PlayMode and shows its name in mainLabel(8) (a mode outside 0..3
    // has none: the label stays); playModeChanged follows.
    void SetPlayMode(int16_t mode) override;
    bool HasTrack() const override { return !state_.CurrentFile.isEmpty(); }
    void PlayTrack() override;
    void StopTrack() override;
    void TogglePause() override;
    void ToggleHighPitch() override;
    // Hands the ReplayGain option to the decoder (the playing file takes it
    // at once); every file opened later takes it too.
    void ApplyReplayGain();
    ReplayGainSetting replayGainSetting() const;
    void ToggleLowPitch() override;
    void ToggleDoubleSpeed() override;
    // The playlists' advance (the NextTrack / PreviousTrack hooks).
    void NextTrack() override;
    void PreviousTrack() override;
    void SeekToPosition(double x, double width) override;
    void DropFile(const QString& path, bool playOnce) override;
    void SetPitch(int32_t percent) override { decoder_.setPitch(percent); }
    void SetStepPitch(int32_t step, int32_t base) override { decoder_.setStepPitch(step, base); }

    // Track loading.
    void DetectFileType();
    void LoadTrack();
    // A drop of files (local paths, first one used).
    void DropFiles(const QStringList& paths, DropTarget target);
    void HandlePlaybackError();
    void RemoveCurrentFromLists();

    // Gapless playback: while a decoder file plays and the play mode gives
    // a next track that the decoder plays too, it is handed to the decoder
    // ahead, which runs it on in the same output stream. Settling again
    // keeps what is queued unless the next track changed.
    void SettleNextTrack();
    // The queued track is heard: it becomes the current track, shown as a
    // load shows it, while playback goes on.
    void JoinHeard();
    // The path queued to follow ("" none).
    const QString& queuedPath() const { return queuedPath_; }

    // Timer ticks.
    void PlaybackMonitorTick();  // Timer1
    // Every 40 ms while Timer1 runs near a track's end: the end or a join is
    // acted on at once, not at the next monitor tick.
    void EndWatchTick();
    void Timer4_Timer();
    void Timer5_Timer();

    // Display panel.
    void ShowStatus(int16_t state);  // 0 stands for PlayState
    void ShowTime(int32_t sec);
    void ClearDisplay();
    // "Quorvex  Ver 0.01" (start) or "Quorvex  Ver0.01" (after an error)
    // into mainLabel(0).
    void ShowVersionText(bool afterError);
    // With no track and an empty current list, mainLabel(1) says how to
    // add music.
    void ShowAddMusicHint();
    // The label handlers the settings reader runs once: mainLabel(0)'s
    // title/artist swap, mainLabel(2)'s time-mode flip.
    void SwapTitleLines();
    void FlipTimeMode();

    // The text of the title slot and the artist slot (TitleMode decides).
    QString titleSlot() const;
    QString artistSlot() const;

    // The version text forms.
    static QString VersionText(bool afterError);

  public slots:
    // Sets the volume as the volume bar does, percent 0..100.
    void SetVolume(int percent) { emit volumeRequested(percent); }
    // The lists changed: the next track is settled again once events ran.
    void NextTrackMayHaveChanged();

  signals:
    // The time shown moved to sec (each monitor tick, a seek, a load).
    void positionShown(int32_t sec);
    // The file could not be played: the error state is shown.
    void playbackFailed(const QString& file);
    // A decoder track was loaded with the lyrics display on: the lyrics
    // sources set LyricsPresent; then the panel or window is arranged.
    void lyricsWanted();
    // Lyrics were found for the track just loaded (LyricsPresent 1 or 2).
    void lyricsFound();
    void lyricsLayoutWanted();
    // A media-control track is loading: no lyrics window.
    void lyricsNotUsed();
    // The display was cleared, or playback stopped: the lyrics pictures go.
    void displayCleared();
    // ClearDisplay ran (after displayCleared): the lyrics text box empties too.
    void displayReset();
    // The current track's tag information changed (loaded) or is gone.
    void tagInfoChanged();
    void tagInfoCleared();
    // The converter's decoding ended: it hands its destination back as
    // CurrentFile; the folder's file list is then refreshed.
    void conversionDecoded();
    void folderContentsChanged();
    // Main menu check marks and enabled states (menuMain(index)).
    void menuCheckChanged(int index, bool checked);
    void menuEnabledChanged(int index, bool enabled);

  private:
    void letEventsRun();
    // Lets events run inside LoadTrack; false when they started another
    // load, which then owns the display and the state.
    bool letEventsRunDuringLoad(uint64_t load);
    void setTitleSlot(const QString& text);
    void setArtistSlot(const QString& text);
    void showLengthLabel();
    bool fileExists(const QString& path) const;
    void startPlaybackTimers(bool decoderFile);
    void togglePitch(int16_t mode, int32_t percent);
    void UndoPitchMode(int16_t mode);
    // Whether the decoder plays the file (by DetectFileType's rules).
    bool IsDecoderPath(const QString& path);
    void DropQueued();
    // Takes the queued track when the decoder reports its join heard.
    bool JoinIfHeard();
    // Runs the end watch while the track is near its end, stops it otherwise.
    void WatchTheEndWhenNear();

    platform::Decoder& decoder_;
    platform::MediaControl& mci_;
    MainView* view_;
    settings::Options& options_;
    PlayerState state_;
    SharedState shared_;
    Hooks hooks_;
    PlayerTimers timers_;
    DecoderEngine decoderEngine_;
    MediaEngine midiEngine_;
    MediaEngine cdEngine_;
    MediaEngine mediaEngine_;
    uint64_t loadCount_ = 0;  // LoadTrack calls so far
    QString queuedPath_;
    int32_t joinsHeard_ = 0;  // the decoder's joins heard since play
    QTimer endWatch_;
    QTimer resettle_;
};

}  // namespace quorvex::player
