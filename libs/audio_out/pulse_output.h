// The sound-server backend of Output (contract in output.h): a PulseAudio
// stream through libpulse's threaded main loop; it also serves PipeWire
// through pipewire-pulse. Never starts a server of its own.
//
// Wake-ups: the stream's target latency is twice the bufferMs asked for
// (the server holds part of it in the sink), and the server asks for a
// quarter of it at a time; msUntilRoom() tells the writer when that request
// will come, so it sleeps until then.
//
// Positions: delayFrames() is the stream's latency as the server reports it
// (its queue and the sink's), interpolated between the server's updates.
// A stream on a named sink never moves: it fails when the sink goes.
// rewind() moves the write position back over frames the server has queued
// but not yet handed to the sink; the next write overwrites them, at once:
// the frames taken back count as room (the server asks for them again).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "output.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

namespace quorvex::audio {

class PulseOutput final : public Output {
public:
    // sink: the server's sink to play to; empty for its default sink.
    explicit PulseOutput(std::string sink = {}) : sink_(std::move(sink)) {}
    ~PulseOutput() override;

    // Failed with serverAbsent() when no server answers. The server takes
    // S32 streams as they are (it converts for its sink).
    using Output::open;
    OpenResult open(int rate, int channels, int bufferMs, SampleFormat format) override;
    void close() override;
    bool isOpen() const override { return stream_ != nullptr; }
    long delayFrames() override;
    long rewind(long frames) override;
    void drop() override;
    bool drain(int timeoutMs) override;
    bool failed() override;
    void setPaused(bool paused) override;
    bool canPause() const override { return true; }
    int msUntilRoom(long frames) override;
    const char* backend() const override { return "pulse"; }

    // True after a failed open() when no sound server answered.
    bool serverAbsent() const { return serverAbsent_; }

protected:
    long writeFrames(const void* samples, long frames, int timeoutMs) override;

private:
    using Clock = std::chrono::steady_clock;
    static void Notify(void* self);
    // With the main loop locked: waits until done() or the deadline,
    // unlocking while it waits. True when done() holds.
    bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline);
    // Waits (bounded) for an operation and releases it; true when it finished.
    bool finish(pa_operation* op, int timeoutMs);
    bool streamGood() const;
    long latencyFramesLocked();
    // Bytes the next write may queue without waiting (-1: the stream failed).
    size_t roomLocked();
    void endDrainLocked();
    void teardown();

    std::string sink_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    size_t frameBytes_ = 0;
    bool paused_ = false;
    bool serverAbsent_ = false;
    int64_t seekBytes_ = 0;  // rewind still to apply at the next write (<= 0)
    long lastDelay_ = 0;
    pa_operation* drainOp_ = nullptr;
    bool drainAcked_ = false;
    Clock::time_point drainEnd_;

    // The main loop's callbacks bump `events_`; waiters sleep on `cv_`.
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t events_ = 0;
};

}  // namespace quorvex::audio
