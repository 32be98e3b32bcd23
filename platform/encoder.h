// The outside MP3 encoder as the program calls it: one method per call of
// libs/gogo/gogo.h, with the same items and results (see that header).
// Paths are passed as QString and handed over in the file system's
// encoding; a null text is a null pointer. UI thread only; each call
// returns within one frame's work.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::platform {

class Encoder {
  public:
    virtual ~Encoder() = default;

    virtual int32_t initializeWork() = 0;
    // text nullptr: the item takes no text.
    virtual int32_t setConfigure(int32_t item, int32_t value, const QString* text) = 0;
    virtual int32_t detectConfigure() = 0;
    virtual int32_t getConfigure(int32_t item, int32_t* value) = 0;
    virtual int32_t processFrame() = 0;
    virtual int32_t closeCoder() = 0;
    virtual int32_t endCoder() = 0;
    virtual int32_t getUnitStates(int32_t* states) = 0;
};

}  // namespace quorvex::platform
