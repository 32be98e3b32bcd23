// The ALSA backend of Output (contract in output.h). The device is opened
// non-blocking, so a busy device answers at once (Busy) instead of waiting
// for its owner. S32 streams go to the device as S32_LE, else as packed
// 24-bit (S24_3LE, the top three bytes of each sample), else as S16_LE.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "output.h"

typedef struct _snd_pcm snd_pcm_t;

namespace quorvex::audio {

class AlsaOutput final : public Output {
public:
    // device: an ALSA PCM name; empty means QUORVEX_ALSA_DEVICE, else "default".
    explicit AlsaOutput(std::string device = {});
    ~AlsaOutput() override;

    using Output::open;
    OpenResult open(int rate, int channels, int bufferMs, SampleFormat format) override;
    void close() override;
    bool isOpen() const override { return pcm_ != nullptr; }
    int msUntilRoom(long frames) override;
    long delayFrames() override;
    // Only for devices whose queue alsa-lib or the kernel keeps (hardware,
    // dmix, plug, file, ...): an I/O plugin such as PulseAudio's or
    // PipeWire's hands the frames on at once and cannot take them back.
    long rewind(long frames) override;
    void drop() override;
    // Through a sound server's plugin (PulseAudio's, PipeWire's) never true
    // once playing: the plugin cannot say when its server has played the
    // end, so the caller's time limit ends the wait.
    bool drain(int timeoutMs) override;
    bool failed() override { return failed_; }
    void setPaused(bool paused) override;
    bool canPause() const override { return canPause_; }
    const char* backend() const override { return "alsa"; }

protected:
    long writeFrames(const void* samples, long frames, int timeoutMs) override;

private:
    using Clock = std::chrono::steady_clock;
    // The device's pace is measured afresh after anything that stops or
    // restarts its clock.
    void restartPace() { paceFrom_ = false; }

    std::string device_;
    bool packed24_ = false;             // S32 frames go out as S24_3LE
    std::vector<unsigned char> packed_;  // their packed form
    snd_pcm_t* pcm_ = nullptr;
    bool canPause_ = false;
    bool canRewind_ = false;
    bool serverPlugin_ = false;  // PulseAudio's or PipeWire's I/O plugin
    bool paused_ = false;
    bool failed_ = false;     // the device failed for good while open
    // drain: since when the delay has been answered with an error other than
    // an underrun; the device is gone once that lasts kGoneAfter.
    std::optional<std::chrono::steady_clock::time_point> oddSince_;
    static constexpr std::chrono::milliseconds kGoneAfter{300};
    bool tailArmed_ = false;  // drain: the device ran out; heard at tailEnd_
    std::chrono::steady_clock::time_point tailEnd_;
    // Frames written since the queue was last empty by a drop or recovery;
    // less what was queued, they are the frames the device has taken.
    int64_t written_ = 0;
    bool paceFrom_ = false;  // paceTime_/paceTaken_ hold a starting point
    Clock::time_point paceTime_;
    int64_t paceTaken_ = 0;
    double pace_ = 1;  // frames taken per frame of the nominal rate (>= 1)
};

}  // namespace quorvex::audio
