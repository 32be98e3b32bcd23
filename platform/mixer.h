// The system mixer as the program uses it: the volume of the master line
// and of three source lines (wave output, CD audio, synthesizer), read and
// written as fractions of their ranges. A control's range always starts at
// 0 here: an implementation whose device has another minimum reports
// minimum 0 and maximum (device maximum - device minimum) and offsets the
// values itself, so the program's arithmetic needs no minimum.
//
// UI thread only. No call may block for long: an implementation over a
// device that can stall (a sound server) does its device work elsewhere and
// answers from what it last saw.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorvex::platform {

enum class MixerLine { Master, Wave, Cd, Synth };

// The program's mixer control record: the identifier and the bounds.
struct MixerControl {
    int32_t id = -1;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class Mixer {
  public:
    virtual ~Mixer() = default;

    // Opens the mixer device; false when there is none. A second call
    // while open does nothing and answers as the first.
    virtual bool Open() = 0;
    // Closes it (nothing happens when it is not open). No outside-change
    // notice arrives afterwards.
    virtual void Close() = 0;
    // The volume control of a line; false when the line or its playback
    // volume does not exist (or the mixer is not open).
    virtual bool GetControl(MixerLine line, MixerControl* control) = 0;
    // The control's value (the loudest channel); false on failure.
    virtual bool ReadValue(const MixerControl& control, uint32_t* value) = 0;
    // Sets every channel of the control to value (clamped to the range);
    // false on failure.
    virtual bool WriteValue(const MixerControl& control, uint32_t value) = 0;
    // The mixer device the next Open attaches (an open mixer keeps its own
    // until closed); a mixer of one device only ignores it.
    virtual void SetDevice(const std::string& device) { (void)device; }

    // Runs on the UI thread when a value changed outside the program
    // (another mixer, the desktop's volume keys) while the mixer is open.
    std::function<void()> onOutsideChange;
};

}  // namespace quorvex::platform
