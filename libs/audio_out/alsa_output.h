// Shared ALSA output for our engines (libvbmp3, libmci).
// Interleaved signed 16-bit PCM. Not thread-safe: one thread (the engine's
// audio thread) drives an instance; delayFrames() may be read by others
// through the engine's own synchronisation.
//
// The device is opened non-blocking, so a busy device answers at once
// (Busy) instead of waiting for its owner. write() still blocks until every
// frame is queued; writeSome() queues what fits within a time limit, for
// threads that must stay responsive to commands.
#pragma once

#include <cstdint>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace quorvex::audio {

enum class OpenResult { Ok, Busy, Failed };

class AlsaOutput {
public:
    AlsaOutput() = default;
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    // Device name: QUORVEX_ALSA_DEVICE, else "default".
    static std::string deviceName();

    // Opens the device for rate/channels (1 or 2). Busy when the device
    // answers EBUSY; nothing stays open on failure.
    OpenResult open(int rate, int channels, int bufferMs = 200);
    void close();
    bool isOpen() const { return pcm_ != nullptr; }

    // Blocking write of whole frames; recovers from underruns. False when the
    // device failed for good.
    bool write(const int16_t* samples, long frames);
    // Queues up to `frames` frames, waiting at most timeoutMs for room.
    // Returns the frames queued (0 when there was no room in time), -1 when
    // the device failed for good.
    long writeSome(const int16_t* samples, long frames, int timeoutMs);
    // Frames written but not yet heard (0 when unknown or closed).
    long delayFrames();
    // Takes back up to `frames` of the most recently queued frames that the
    // device has not played yet; returns how many it took back. Only for
    // devices whose queue alsa-lib or the kernel keeps (hardware, dmix, plug,
    // file, ...): an I/O plugin such as PulseAudio's or PipeWire's hands the
    // frames on at once and cannot really take them back, so there it is 0.
    long rewind(long frames);
    // Stops at once, dropping what is queued.
    void drop();
    // Waits until everything written has been played.
    void drain();
    // Pause/resume; falls back to drop when the device cannot pause.
    void setPaused(bool paused);
    // True when setPaused keeps the queued frames (the device can pause).
    bool canPause() const { return canPause_; }

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Size of the device buffer in frames (0 when closed).
    long bufferFrames() const { return bufferFrames_; }
    std::string lastError() const { return lastError_; }

private:
    snd_pcm_t* pcm_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    long bufferFrames_ = 0;
    bool canPause_ = false;
    bool canRewind_ = false;
    bool paused_ = false;
    std::string lastError_;
};

}  // namespace quorvex::audio
