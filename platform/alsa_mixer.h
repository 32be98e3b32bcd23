// The system mixer through ALSA's simple mixer on a control device
// ("default": the sound card, or the desktop's sound server through its
// ALSA plugin). The lines are the elements "Master" (master), "PCM" (wave
// output), "CD" and "Synth", each with its playback volume.
//
// A thread of its own does all device work, so a stalled sound server never
// holds the UI thread up: Open waits for the device at most openTimeoutMs
// (then it counts as missing), reads answer from the values last seen,
// writes are handed to the thread (only the latest value per line is
// written) and succeed once queued. The thread waits on the mixer's poll
// descriptors and posts onOutsideChange to the UI thread when a value moves
// that the program did not write. When the device goes away (the sound
// server ends: its descriptors hang up) the thread closes it and tries it
// again every second; reads meanwhile answer the values last seen, writes
// wait for it, and the lines come back with it (a notice follows when their
// values moved meanwhile).
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "platform/mixer.h"

namespace quorvex::platform {

class AlsaMixer : public QObject, public Mixer {
  public:
    explicit AlsaMixer(std::string device = "default", int openTimeoutMs = 2000,
                       QObject* parent = nullptr);
    ~AlsaMixer() override;

    bool Open() override;
    void Close() override;
    bool GetControl(MixerLine line, MixerControl* control) override;
    bool ReadValue(const MixerControl& control, uint32_t* value) override;
    bool WriteValue(const MixerControl& control, uint32_t value) override;
    void SetDevice(const std::string& device) override { device_ = device; }

    struct Shared;

  private:
    std::string device_;
    int openTimeoutMs_;
    std::shared_ptr<Shared> s_;
    int state_ = 0;  // 0 closed, 1 open, 2 failed
};

}  // namespace quorvex::platform
