// An output on the chosen device that outlives the device: when the device
// fails for good while open (a sink removed, a card unplugged), the stream
// goes on through an output opened by the automatic rule, with the same
// rate, channels, queue and sample format (S32 frames are handed to a
// 16-bit replacement as their top 16 bits). What the lost device still held
// is not heard. Only when no replacement opens does failed() report the
// loss. Contract of Output (output.h) otherwise.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "output.h"

namespace quorvex::audio {

class ChosenOutput final : public Output {
public:
    // A replacement output, opened; nullptr when none opens.
    using Replacement = std::function<std::unique_ptr<Output>(int rate, int channels, int bufferMs,
                                                              SampleFormat format)>;
    // inner: open on the chosen device. lost: runs once per replacement.
    ChosenOutput(std::unique_ptr<Output> inner, int bufferMs, Replacement replace,
                 std::function<void()> lost);

    using Output::open;
    OpenResult open(int rate, int channels, int bufferMs, SampleFormat format) override;
    void close() override;
    bool isOpen() const override;
    int msUntilRoom(long frames) override;
    long delayFrames() override;
    long rewind(long frames) override;
    void drop() override;
    bool drain(int timeoutMs) override;
    void setPaused(bool paused) override;
    bool canPause() const override;
    bool failed() override;
    const char* backend() const override;

protected:
    long writeFrames(const void* samples, long frames, int timeoutMs) override;

private:
    // After the inner output failed: a replacement in its place. False when
    // none opens (the inner output stays, failed).
    bool replace();
    void takeFields();

    std::unique_ptr<Output> inner_;
    int bufferMs_;
    Replacement replace_;
    std::function<void()> lost_;
    bool paused_ = false;
    bool replaced_ = false;
    std::vector<int16_t> narrow_;  // S32 frames cut to a 16-bit replacement
};

}  // namespace quorvex::audio
