// The media control interface as the engine of a track: MIDI through the
// sequencer, CD tracks, and WMA or WAVE the decoder refused. Every command
// goes to the alias "MediaFile".
#pragma once

#include <functional>

#include "platform/media_control.h"
#include "player/player_state.h"
#include "player/track_engine.h"

namespace quorvex::player {

class MediaEngine final : public TrackEngine {
  public:
    enum class Kind { Sequencer, CdTrack, Other };
    // The MIDI title and second text of a file (Sequencer only).
    using MidiInfo = std::function<void(const QString& path, QString* title, QString* second)>;

    // state: MciReply, CdTrackStart and TrackLenSec of the current track.
    MediaEngine(Kind kind, platform::MediaControl& mci, PlayerState& state, MidiInfo midiInfo = {})
        : kind_(kind), mci_(mci), state_(state), midiInfo_(std::move(midiInfo)) {}

    bool IsDecoder() const override { return false; }
    bool Open(const QString& file) override;
    TrackFacts Describe(const QString& file) override;
    Started Play() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Seek(int32_t sec) override;
    Progress Poll(int32_t* sec) override;

    void SetMidiInfo(MidiInfo midiInfo) { midiInfo_ = std::move(midiInfo); }

  private:
    // A status query's reply as a number of milliseconds (MciReply keeps it).
    int32_t Number(const QString& command, int32_t replySize);
    // "play MediaFile from <ms>"; the result of the command.
    int32_t PlayFrom(int64_t ms);

    Kind kind_;
    platform::MediaControl& mci_;
    PlayerState& state_;
    MidiInfo midiInfo_;
};

// The number at the start of a media-control reply (blanks ignored),
// rounded to a whole number: "1234.5" gives 1234, "abc" 0.
int64_t ReplyNumber(const QString& reply);

}  // namespace quorvex::player
