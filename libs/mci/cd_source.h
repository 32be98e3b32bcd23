// CD audio as a Source: frames counted from sector 0 of the disc, playing
// on through the audio tracks to the end of the disc's audio.
#pragma once

#include <memory>

#include "cd_disc.h"
#include "source.h"

namespace quorvex::mci {

class CdSource : public Source {
  public:
    explicit CdSource(std::unique_ptr<CdDisc> disc) : disc_(std::move(disc)) {}

    CdDisc& disc() { return *disc_; }

    int rate() const override { return 44100; }
    int channels() const override { return 2; }
    // The end of the disc's audio, in ms from sector 0.
    int64_t lengthMs() const override { return msForLsn(disc_->audioEndLsn()); }
    // The first sector whose position in ms is not below ms.
    int64_t frameForMs(int64_t ms) const override;
    int64_t seekFrame(int64_t frame) override;
    long read(int16_t* out, long maxFrames) override;

    static int64_t msForLsn(int64_t lsn) { return lsn * 1000 / kCdSectorsPerSecond; }

  private:
    std::unique_ptr<CdDisc> disc_;
    int64_t frame_ = 0;
    int32_t bufferedLsn_ = -1;
    uint8_t sector_[kCdSectorBytes] = {};
};

}  // namespace quorvex::mci
