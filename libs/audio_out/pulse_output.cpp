#include "pulse_output.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <thread>

#include "log.h"

namespace quorvex::audio {

namespace {
constexpr int kConnectMs = 1500;  // a server that answers does so at once
constexpr int kAnswerMs = 500;    // flush, cork, timing update

// libpulse, loaded when a stream first tries the sound server rather than
// with the program: it brings some twenty libraries of its own (D-Bus, X11,
// libsndfile and their codecs), which a run that never tries the server
// (decoding to a file, a forced ALSA device) need not load.
#define QUORVEX_PULSE_FUNCTIONS(X) \
    X(pa_context_connect) \
    X(pa_context_disconnect) \
    X(pa_context_errno) \
    X(pa_context_get_state) \
    X(pa_context_new) \
    X(pa_context_set_state_callback) \
    X(pa_context_unref) \
    X(pa_frame_size) \
    X(pa_operation_cancel) \
    X(pa_operation_get_state) \
    X(pa_operation_unref) \
    X(pa_proplist_free) \
    X(pa_proplist_new) \
    X(pa_proplist_sets) \
    X(pa_stream_connect_playback) \
    X(pa_stream_cork) \
    X(pa_stream_disconnect) \
    X(pa_stream_drain) \
    X(pa_stream_flush) \
    X(pa_stream_get_buffer_attr) \
    X(pa_stream_get_latency) \
    X(pa_stream_get_state) \
    X(pa_stream_get_timing_info) \
    X(pa_stream_new_with_proplist) \
    X(pa_stream_set_latency_update_callback) \
    X(pa_stream_set_state_callback) \
    X(pa_stream_set_write_callback) \
    X(pa_stream_trigger) \
    X(pa_stream_unref) \
    X(pa_stream_update_timing_info) \
    X(pa_stream_writable_size) \
    X(pa_stream_write) \
    X(pa_strerror) \
    X(pa_threaded_mainloop_free) \
    X(pa_threaded_mainloop_get_api) \
    X(pa_threaded_mainloop_lock) \
    X(pa_threaded_mainloop_new) \
    X(pa_threaded_mainloop_start) \
    X(pa_threaded_mainloop_stop) \
    X(pa_threaded_mainloop_unlock) \
    X(pa_usec_to_bytes)

struct PulseLib {
#define QUORVEX_PULSE_DECLARE(f) decltype(&::f) f = nullptr;
    QUORVEX_PULSE_FUNCTIONS(QUORVEX_PULSE_DECLARE)
#undef QUORVEX_PULSE_DECLARE
    bool ok = false;
};

// Loaded once and kept for good; ok is false without the library.
const PulseLib& Pa() {
    static const PulseLib lib = [] {
        PulseLib l;
        void* h = dlopen("libpulse.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!h) return l;
        bool all = true;
#define QUORVEX_PULSE_LOAD(f) all = all && (l.f = reinterpret_cast<decltype(&::f)>(dlsym(h, #f))) != nullptr;
        QUORVEX_PULSE_FUNCTIONS(QUORVEX_PULSE_LOAD)
#undef QUORVEX_PULSE_LOAD
        l.ok = all;
        return l;
    }();
    return lib;
}
}  // namespace

PulseOutput::~PulseOutput() { close(); }

void PulseOutput::Notify(void* self) {
    auto* o = static_cast<PulseOutput*>(self);
    {
        std::lock_guard<std::mutex> lock(o->mu_);
        ++o->events_;
    }
    o->cv_.notify_all();
}

bool PulseOutput::waitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(mu_);
            seen = events_;
        }
        if (Clock::now() >= deadline) return false;
        // Callbacks run with the main loop locked, so none can slip in
        // between the check above and this wait.
        Pa().pa_threaded_mainloop_unlock(loop_);
        {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait_until(lock, deadline, [&] { return events_ != seen; });
        }
        Pa().pa_threaded_mainloop_lock(loop_);
    }
    return true;
}

bool PulseOutput::finish(pa_operation* op, int timeoutMs) {
    if (!op) return false;
    bool done = waitUntil([&] { return Pa().pa_operation_get_state(op) != PA_OPERATION_RUNNING; },
                          Clock::now() + std::chrono::milliseconds(timeoutMs));
    if (!done) Pa().pa_operation_cancel(op);
    Pa().pa_operation_unref(op);
    return done;
}

bool PulseOutput::failed() {
    if (!stream_) return false;
    Pa().pa_threaded_mainloop_lock(loop_);
    const bool gone = !streamGood();
    Pa().pa_threaded_mainloop_unlock(loop_);
    return gone;
}

bool PulseOutput::streamGood() const {
    return stream_ && Pa().pa_stream_get_state(stream_) == PA_STREAM_READY &&
           Pa().pa_context_get_state(context_) == PA_CONTEXT_READY;
}

OpenResult PulseOutput::open(int rate, int channels, int bufferMs, SampleFormat sampleFormat) {
    close();
    serverAbsent_ = false;
    if (rate <= 0 || channels <= 0 || channels > 2 || bufferMs <= 0) {
        lastError_ = "bad stream parameters";
        return OpenResult::Failed;
    }
    if (!Pa().ok) {
        lastError_ = "pulse: no libpulse";
        serverAbsent_ = true;
        return OpenResult::Failed;
    }
    loop_ = Pa().pa_threaded_mainloop_new();
    if (!loop_ || Pa().pa_threaded_mainloop_start(loop_) < 0) {
        lastError_ = "pulse: no main loop";
        teardown();
        return OpenResult::Failed;
    }
    Pa().pa_threaded_mainloop_lock(loop_);
    context_ = Pa().pa_context_new(Pa().pa_threaded_mainloop_get_api(loop_), "Quorvex");
    if (!context_) {
        Pa().pa_threaded_mainloop_unlock(loop_);
        lastError_ = "pulse: no context";
        teardown();
        return OpenResult::Failed;
    }
    Pa().pa_context_set_state_callback(context_, [](pa_context*, void* self) { Notify(self); }, this);
    bool ready = false;
    if (Pa().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        waitUntil([&] { return !PA_CONTEXT_IS_GOOD(Pa().pa_context_get_state(context_)) ||
                               Pa().pa_context_get_state(context_) == PA_CONTEXT_READY; },
                  Clock::now() + std::chrono::milliseconds(kConnectMs));
        ready = Pa().pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
    if (!ready) {
        lastError_ = std::string("pulse: ") + Pa().pa_strerror(Pa().pa_context_errno(context_));
        Pa().pa_threaded_mainloop_unlock(loop_);
        teardown();
        serverAbsent_ = true;
        return OpenResult::Failed;
    }

    pa_sample_spec format;
    format.format = sampleFormat == SampleFormat::S32 ? PA_SAMPLE_S32LE : PA_SAMPLE_S16LE;
    format.rate = static_cast<uint32_t>(rate);
    format.channels = static_cast<uint8_t>(channels);
    pa_proplist* props = Pa().pa_proplist_new();
    Pa().pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    stream_ = Pa().pa_stream_new_with_proplist(context_, "Quorvex", &format, nullptr, props);
    Pa().pa_proplist_free(props);
    if (!stream_) {
        lastError_ = std::string("pulse: ") + Pa().pa_strerror(Pa().pa_context_errno(context_));
        Pa().pa_threaded_mainloop_unlock(loop_);
        teardown();
        return OpenResult::Failed;
    }
    auto streamNotify = [](pa_stream*, void* self) { Notify(self); };
    Pa().pa_stream_set_state_callback(stream_, streamNotify, this);
    Pa().pa_stream_set_latency_update_callback(stream_, streamNotify, this);
    Pa().pa_stream_set_write_callback(stream_, [](pa_stream*, size_t, void* self) { Notify(self); }, this);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // The target latency is twice the queue asked for: the server keeps part
    // of it in the sink (half of what is left after two requests), and the
    // writer is asked for a quarter of it at a time, about every bufferMs / 2.
    attr.tlength = static_cast<uint32_t>(Pa().pa_usec_to_bytes(static_cast<pa_usec_t>(2 * bufferMs) * 1000, &format));
    // The server's default start: once the target is queued (drain() and
    // the end of a short track start it by hand).
    attr.prebuf = static_cast<uint32_t>(-1);
    // The server's default request (20 ms) would wake the writer and
    // libpulse's thread 50 times a second.
    attr.minreq = attr.tlength / 4;
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    ready = false;
    // A chosen sink holds the stream: when it goes, the stream fails (and
    // the caller falls back, saying so) rather than moving on in silence.
    const char* sink = sink_.empty() ? nullptr : sink_.c_str();
    const auto connectFlags = sink ? static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE) : flags;
    if (Pa().pa_stream_connect_playback(stream_, sink, &attr, connectFlags, nullptr, nullptr) >= 0) {
        waitUntil([&] { return !PA_STREAM_IS_GOOD(Pa().pa_stream_get_state(stream_)) ||
                               Pa().pa_stream_get_state(stream_) == PA_STREAM_READY; },
                  Clock::now() + std::chrono::milliseconds(kConnectMs));
        ready = Pa().pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    if (!ready) {
        lastError_ = std::string("pulse stream: ") + Pa().pa_strerror(Pa().pa_context_errno(context_));
        Pa().pa_threaded_mainloop_unlock(loop_);
        teardown();
        return OpenResult::Failed;
    }
    frameBytes_ = Pa().pa_frame_size(&format);
    const pa_buffer_attr* got = Pa().pa_stream_get_buffer_attr(stream_);
    bufferFrames_ = got ? static_cast<long>(got->tlength / frameBytes_) : static_cast<long>(rate) * bufferMs / 1000;
    periodFrames_ = got ? static_cast<long>(got->minreq / frameBytes_) : bufferFrames_ / 4;
    rate_ = rate;
    channels_ = channels;
    format_ = sampleFormat;
    paused_ = false;
    seekBytes_ = 0;
    lastDelay_ = 0;
    drainAcked_ = false;
    // A first timing answer, so that delays are known from the first write.
    finish(Pa().pa_stream_update_timing_info(stream_, nullptr, nullptr), kAnswerMs);
    Pa().pa_threaded_mainloop_unlock(loop_);
    return OpenResult::Ok;
}

void PulseOutput::teardown() {
    if (!loop_) return;
    Pa().pa_threaded_mainloop_lock(loop_);
    if (drainOp_) {
        Pa().pa_operation_cancel(drainOp_);
        Pa().pa_operation_unref(drainOp_);
        drainOp_ = nullptr;
    }
    if (stream_) {
        Pa().pa_stream_set_state_callback(stream_, nullptr, nullptr);
        Pa().pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
        Pa().pa_stream_set_write_callback(stream_, nullptr, nullptr);
        Pa().pa_stream_disconnect(stream_);
        Pa().pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        Pa().pa_context_set_state_callback(context_, nullptr, nullptr);
        Pa().pa_context_disconnect(context_);
        Pa().pa_context_unref(context_);
        context_ = nullptr;
    }
    Pa().pa_threaded_mainloop_unlock(loop_);
    Pa().pa_threaded_mainloop_stop(loop_);
    Pa().pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseOutput::close() {
    teardown();
    bufferFrames_ = 0;
    periodFrames_ = 0;
    paused_ = false;
}

void PulseOutput::endDrainLocked() {
    if (drainOp_) {
        Pa().pa_operation_cancel(drainOp_);
        Pa().pa_operation_unref(drainOp_);
        drainOp_ = nullptr;
    }
    drainAcked_ = false;
}

size_t PulseOutput::roomLocked() {
    const size_t asked = Pa().pa_stream_writable_size(stream_);
    if (asked == static_cast<size_t>(-1)) return asked;
    // A take-back not yet applied goes with the next write, and the server
    // counts the frames it moves back over as asked for again: they are
    // written at once, not after the server's next request (up to a quarter
    // of the buffer later, when the frames taken back would already have
    // played).
    return asked + static_cast<size_t>(-seekBytes_);
}

long PulseOutput::writeFrames(const void* samples, long frames, int timeoutMs) {
    if (!stream_) return -1;
    if (frames <= 0) return 0;
    Pa().pa_threaded_mainloop_lock(loop_);
    endDrainLocked();
    size_t room = 0;
    waitUntil([&] {
        if (!streamGood()) return true;
        room = roomLocked();
        return room == static_cast<size_t>(-1) || room >= frameBytes_;
    }, Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0)));
    if (!streamGood() || room == static_cast<size_t>(-1)) {
        lastError_ = std::string("pulse: ") + Pa().pa_strerror(Pa().pa_context_errno(context_));
        QLOG_ERROR("audio", "the sound server stream failed: %s", lastError_.c_str());
        Pa().pa_threaded_mainloop_unlock(loop_);
        return -1;
    }
    long n = std::min<long>(frames, static_cast<long>(room / frameBytes_));
    if (n > 0) {
        if (Pa().pa_stream_write(stream_, samples, static_cast<size_t>(n) * frameBytes_, nullptr, seekBytes_,
                            PA_SEEK_RELATIVE) < 0) {
            lastError_ = std::string("pulse write: ") + Pa().pa_strerror(Pa().pa_context_errno(context_));
            QLOG_ERROR("audio", "%s", lastError_.c_str());
            Pa().pa_threaded_mainloop_unlock(loop_);
            return -1;
        }
        seekBytes_ = 0;
    }
    Pa().pa_threaded_mainloop_unlock(loop_);
    return n;
}

int PulseOutput::msUntilRoom(long frames) {
    if (!stream_ || paused_ || frames <= 0) return 0;
    Pa().pa_threaded_mainloop_lock(loop_);
    const size_t room = streamGood() ? roomLocked() : static_cast<size_t>(-1);
    Pa().pa_threaded_mainloop_unlock(loop_);
    if (room == static_cast<size_t>(-1)) return 0;  // failed: the write says so
    const long want = std::min(frames, bufferFrames_);
    const long missing = want - static_cast<long>(room / frameBytes_);
    if (missing <= 0) return 0;
    // The server plays the queue at the stream's rate and asks for more once
    // the request size is free; a wake-up a little early waits in the write
    // for that request.
    return static_cast<int>(static_cast<int64_t>(missing) * 1000 / std::max(rate_, 1)) + 1;
}

long PulseOutput::latencyFramesLocked() {
    pa_usec_t usec = 0;
    int negative = 0;
    if (Pa().pa_stream_get_latency(stream_, &usec, &negative) == 0)
        lastDelay_ = negative ? 0 : static_cast<long>(usec * static_cast<pa_usec_t>(rate_) / 1000000);
    return std::max<long>(lastDelay_ + static_cast<long>(seekBytes_ / static_cast<int64_t>(frameBytes_)), 0);
}

long PulseOutput::delayFrames() {
    if (!stream_) return 0;
    Pa().pa_threaded_mainloop_lock(loop_);
    long d = latencyFramesLocked();
    Pa().pa_threaded_mainloop_unlock(loop_);
    return d;
}

long PulseOutput::rewind(long frames) {
    if (!stream_ || frames <= 0 || paused_) return 0;
    Pa().pa_threaded_mainloop_lock(loop_);
    long took = 0;
    const pa_timing_info* t = Pa().pa_stream_get_timing_info(stream_);
    if (streamGood() && t && !t->write_index_corrupt && !t->read_index_corrupt) {
        // What the server still holds in the stream's own queue: the whole
        // latency less what the sink has taken, less 10 ms for the time the
        // new frames take to arrive.
        const long sink = static_cast<long>((t->sink_usec + t->transport_usec) * static_cast<pa_usec_t>(rate_) / 1000000);
        const long queued = latencyFramesLocked() - sink - rate_ / 100;
        took = std::clamp<long>(queued, 0, frames);
        seekBytes_ -= static_cast<int64_t>(took) * static_cast<int64_t>(frameBytes_);
    }
    Pa().pa_threaded_mainloop_unlock(loop_);
    return took;
}

void PulseOutput::drop() {
    if (!stream_) return;
    Pa().pa_threaded_mainloop_lock(loop_);
    endDrainLocked();
    seekBytes_ = 0;
    finish(Pa().pa_stream_flush(stream_, nullptr, nullptr), kAnswerMs);
    if (paused_) finish(Pa().pa_stream_cork(stream_, 0, nullptr, nullptr), kAnswerMs);
    paused_ = false;
    finish(Pa().pa_stream_update_timing_info(stream_, nullptr, nullptr), kAnswerMs);
    Pa().pa_threaded_mainloop_unlock(loop_);
}

bool PulseOutput::drain(int timeoutMs) {
    if (!stream_) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    Pa().pa_threaded_mainloop_lock(loop_);
    if (!streamGood()) {
        Pa().pa_threaded_mainloop_unlock(loop_);
        return true;
    }
    if (paused_) {
        finish(Pa().pa_stream_cork(stream_, 0, nullptr, nullptr), kAnswerMs);
        paused_ = false;
    }
    if (!drainOp_ && !drainAcked_) {
        // Less than the start threshold may be queued: start it by hand.
        if (pa_operation* op = Pa().pa_stream_trigger(stream_, nullptr, nullptr)) Pa().pa_operation_unref(op);
        drainOp_ = Pa().pa_stream_drain(stream_, [](pa_stream*, int, void* self) { Notify(self); }, this);
        if (!drainOp_) {
            Pa().pa_threaded_mainloop_unlock(loop_);
            return true;
        }
    }
    if (drainOp_) {
        waitUntil([&] { return !streamGood() || Pa().pa_operation_get_state(drainOp_) != PA_OPERATION_RUNNING; },
                  deadline);
        if (!streamGood() || Pa().pa_operation_get_state(drainOp_) != PA_OPERATION_RUNNING) {
            Pa().pa_operation_unref(drainOp_);
            drainOp_ = nullptr;
            // The server has handed the last frame to the sink; it is heard
            // once the sink's own latency has passed.
            drainAcked_ = true;
            drainEnd_ = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(latencyFramesLocked()) *
                                                                 1000000 / std::max(rate_, 1));
        }
    }
    Pa().pa_threaded_mainloop_unlock(loop_);
    if (!drainAcked_) return false;
    const auto until = std::min(deadline, drainEnd_);
    if (Clock::now() < until) std::this_thread::sleep_until(until);
    return Clock::now() >= drainEnd_;
}

void PulseOutput::setPaused(bool paused) {
    if (!stream_ || paused == paused_) return;
    Pa().pa_threaded_mainloop_lock(loop_);
    endDrainLocked();
    finish(Pa().pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr), kAnswerMs);
    finish(Pa().pa_stream_update_timing_info(stream_, nullptr, nullptr), kAnswerMs);
    paused_ = paused;
    Pa().pa_threaded_mainloop_unlock(loop_);
}

}  // namespace quorvex::audio
