// The decoder library as the engine of a track (types 1 to 5).
#pragma once

#include <functional>

#include "platform/decoder.h"
#include "player/track_engine.h"

namespace quorvex::player {

class DecoderEngine final : public TrackEngine {
  public:
    // quality: the decode quality option (0 full, 1 half, 2 quarter rate),
    // asked when a track is described.
    DecoderEngine(platform::Decoder& decoder, std::function<int()> quality)
        : decoder_(decoder), quality_(std::move(quality)) {}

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

  private:
    platform::Decoder& decoder_;
    std::function<int()> quality_;
    InputInfo info_{};
    int code_ = 0;
};

}  // namespace quorvex::player
