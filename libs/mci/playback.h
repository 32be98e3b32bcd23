// One open device: a Source played to the sound output (libs/audio_out) on a
// thread of its own.
// Called from one thread at a time (mciSendString serialises); the
// playback thread only reads the source and writes the output.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "output.h"
#include "source.h"

namespace quorvex::mci {

enum class Mode { Stopped, Playing, Paused, NotReady };

class Playback {
  public:
    explicit Playback(std::unique_ptr<Source> source);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    Source& source() { return *source_; }
    int64_t lengthMs() const { return source_->lengthMs(); }

    // Plays from the current position, or from fromMs when >= 0. Returns an
    // mci result number (0, 282 beyond the end, 337 output busy, 262).
    int play(int64_t fromMs);
    void pause();
    // Sets the position of a stopped device (no seek yet; play seeks).
    void setPosition(int64_t ms) {
        baseFrame_ = source_->frameForMs(ms);
        played_ = 0;
    }
    // Stops and releases the output; the position is kept.
    void stop();

    Mode mode() const { return static_cast<Mode>(mode_.load()); }
    // Position in ms from the medium's start, of what is audible now.
    int64_t positionMs() const;

  private:
    void halt();
    void run();
    int64_t positionFrame() const { return baseFrame_.load() + played_.load(); }

    std::unique_ptr<Source> source_;
    std::unique_ptr<audio::Output> out_;  // opened by play, released by stop and at the end
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<int> mode_{static_cast<int>(Mode::Stopped)};
    std::atomic<int64_t> baseFrame_{0};  // frame of the first frame written
    std::atomic<int64_t> played_{0};     // frames written and heard since then
};

}  // namespace quorvex::mci
