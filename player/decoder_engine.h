// The decoder library as the engine of a track (types 1 to 5).
#pragma once

#include <functional>

#include "platform/decoder.h"
#include "player/track_engine.h"

namespace quorvex::player {

// The ReplayGain option as the decoder takes it: mode 0 off, 1 track, 2
// album; the pre-amps for files with a gain and without one in tenths of dB.
struct ReplayGainSetting {
    int32_t mode = 0, preamp = 0, fallback = 0;
};

class DecoderEngine final : public TrackEngine {
  public:
    // quality: the decode quality option (0 full, 1 half, 2 quarter rate),
    // asked when a track is described.
    // replayGain: the ReplayGain option, handed to the library before each
    // file is opened or queued.
    DecoderEngine(platform::Decoder& decoder, std::function<int()> quality,
                  std::function<ReplayGainSetting()> replayGain = {})
        : decoder_(decoder), quality_(std::move(quality)), replayGain_(std::move(replayGain)) {}

    bool IsDecoder() const override { return true; }
    bool Open(const QString& file) override;
    TrackFacts Describe(const QString& file) override;
    Started Play() override;
    void Stop() override { decoder_.stop(); }
    void Pause() override { decoder_.pause(); }
    void Resume() override { decoder_.restart(); }
    void Seek(int32_t sec) override { decoder_.seek(sec); }
    Progress Poll(int32_t* sec) override;

    // The type code of the opened file (DetectFileType's, modulo 100).
    void SetTypeCode(int code) { code_ = code; }

    // The file that follows without a gap ("" drops it); false when the
    // library refused it (nothing is queued then).
    bool Queue(const QString& path);
    // Joins heard since play; once it rises the queued file is the open one.
    int32_t JoinsHeard() { return decoder_.getTrackNumber(); }
    // The queued file became the open one: its record describes the track.
    void Joined() { info_ = queuedInfo_; }

  private:
    platform::Decoder& decoder_;
    std::function<int()> quality_;
    std::function<ReplayGainSetting()> replayGain_;
    void PassReplayGain();
    InputInfo info_{};
    InputInfo queuedInfo_{};
    int code_ = 0;
};

}  // namespace quorvex::player
