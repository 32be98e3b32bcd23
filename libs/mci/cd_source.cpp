#include "cd_source.h"

#include <algorithm>

namespace quorvex::mci {

int64_t CdSource::frameForMs(int64_t ms) const {
    const int64_t lsn = (std::max<int64_t>(ms, 0) * kCdSectorsPerSecond + 999) / 1000;
    return lsn * kCdSectorFrames;
}

int64_t CdSource::seekFrame(int64_t frame) {
    frame_ = std::clamp<int64_t>(frame, 0, int64_t(disc_->audioEndLsn()) * kCdSectorFrames);
    return frame_;
}

long CdSource::read(int16_t* out, long maxFrames) {
    long done = 0;
    while (done < maxFrames) {
        int32_t lsn = int32_t(frame_ / kCdSectorFrames);
        const CdTrackInfo* t = disc_->audioTrackFrom(lsn);
        if (!t) break;
        if (lsn < t->startLsn) {  // a data track lies between: skip it
            lsn = t->startLsn;
            frame_ = int64_t(lsn) * kCdSectorFrames;
        }
        if (lsn != bufferedLsn_) {
            if (!disc_->readSector(lsn, sector_)) {
                bufferedLsn_ = -1;
                return done > 0 ? done : -1;
            }
            bufferedLsn_ = lsn;
        }
        const long offset = long(frame_ % kCdSectorFrames);
        const long n = std::min<long>(kCdSectorFrames - offset, maxFrames - done);
        const uint8_t* in = sector_ + offset * 4;
        for (long i = 0; i < n * 2; ++i)
            out[done * 2 + i] = int16_t(in[2 * i] | in[2 * i + 1] << 8);
        done += n;
        frame_ += n;
    }
    return done;
}

}  // namespace quorvex::mci
