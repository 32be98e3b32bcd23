// A playable medium: interleaved signed 16-bit frames, seekable in ms.
// Used by one thread at a time (the caller while stopped, the playback
// thread while playing).
#pragma once

#include <cstdint>

namespace quorvex::mci {

class Source {
  public:
    virtual ~Source() = default;

    virtual int rate() const = 0;      // frames per second
    virtual int channels() const = 0;  // 1 or 2
    // Length in ms as reported by "status length".
    virtual int64_t lengthMs() const = 0;
    // The frame a position given in ms starts at (frames counted at rate()
    // from the medium's start).
    virtual int64_t frameForMs(int64_t ms) const { return ms * rate() / 1000; }
    // Positions the next read at frame (0 <= frame <= the end); returns the
    // frame actually read next, as exact as the medium allows; negative on
    // failure.
    virtual int64_t seekFrame(int64_t frame) = 0;
    // Reads up to maxFrames frames; 0 at the end, negative on a failure.
    virtual long read(int16_t* out, long maxFrames) = 0;
};

}  // namespace quorvex::mci
