// The sound output shared by our engines (libvbmp3, libmci): interleaved
// signed 16-bit PCM, or 32-bit for sources of more than 16 bits, to the
// desktop's sound server (PulseAudio, or PipeWire through pipewire-pulse)
// when one answers, else to ALSA.
//
// Contract for every backend:
// - Threads: one thread at a time drives an instance (the engine's audio
//   thread while it plays, the controlling thread otherwise); nothing is
//   safe to call from two threads at once.
// - Blocking: open() answers within about a second (a busy ALSA device
//   answers at once); writeSome() and drain() wait at most the time they are
//   given; drop(), setPaused() and close() wait only for the server's answer
//   (a few ms, bounded). Nothing waits for the device to play out.
// - Units: frames (one sample of every channel) at the rate given to open();
//   times in ms.
// - The end of a stream: call drain() in slices after the last write. It
//   starts playback even when less than the start threshold was written,
//   and reports true once everything written has been heard, or once the
//   device has failed (failed() then tells). A caller
//   bounds the whole wait itself (the expected remaining time plus a margin):
//   "delay reached 0" is never a sign of the end (through a sound server the
//   delay can stay above 0 for good).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvex::audio {

enum class OpenResult { Ok, Busy, Failed };

// Samples as the caller hands them over: signed 16-bit, or signed 32-bit
// whose significant bits start at the top (a 24-bit sample in the upper
// three bytes, the lowest byte 0).
enum class SampleFormat { S16, S32 };

class Output {
public:
    virtual ~Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Opens for rate and channels (1 or 2) with about bufferMs queued at
    // most (the sound server: twice that, part of it in its sink). Busy when the device is in use; nothing stays open on failure.
    // Asked for S32, a device that takes neither 32-bit nor packed 24-bit
    // samples is opened for S16 instead: format() tells which.
    virtual OpenResult open(int rate, int channels, int bufferMs, SampleFormat format) = 0;
    OpenResult open(int rate, int channels, int bufferMs) {
        return open(rate, channels, bufferMs, SampleFormat::S16);
    }
    // Stops at once (dropping what is queued) and releases the device.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Queues up to `frames` frames, waiting at most timeoutMs for room.
    // Returns the frames queued (0 when there was no room in time), -1 when
    // the device failed for good or the samples are not in format().
    long writeSome(const int16_t* samples, long frames, int timeoutMs) {
        return format_ == SampleFormat::S16 ? writeFrames(samples, frames, timeoutMs) : -1;
    }
    long writeSome(const int32_t* samples, long frames, int timeoutMs) {
        return format_ == SampleFormat::S32 ? writeFrames(samples, frames, timeoutMs) : -1;
    }
    // Blocking write of every frame; false when the device failed for good.
    bool write(const int16_t* samples, long frames);
    // How long (ms) until `frames` frames of room are free, judged from the
    // device's position and the pace it has kept: so a caller can sleep on
    // its own terms (and wake early for other reasons) rather than inside
    // writeSome. 0 when the room is there or the device is not running; -1
    // when this backend cannot tell (then let writeSome wait).
    virtual int msUntilRoom(long frames) { (void)frames; return -1; }
    // Frames written but not yet heard, the server's or device's latency
    // included (0 when unknown or closed).
    virtual long delayFrames() = 0;
    // Takes back up to `frames` of the most recently queued frames not yet
    // played, so they can be written again differently; returns how many it
    // took back (0 where the device cannot).
    virtual long rewind(long frames) { (void)frames; return 0; }
    // Drops what is queued, at once; the stream stays open and unpaused.
    virtual void drop() = 0;
    // Waits up to timeoutMs for everything written to be heard, starting
    // playback first if it had not started. True once all has been heard.
    virtual bool drain(int timeoutMs) = 0;
    // Pause/resume; where the device cannot pause, pausing drops the queue.
    virtual void setPaused(bool paused) = 0;
    // True when setPaused keeps the queued frames.
    virtual bool canPause() const = 0;
    // True once the device failed for good while open (the sound server went
    // away, the device was unplugged): what was queued is not heard, and a
    // drain() that returned true did not play it out. A caller reports this
    // as a failure of the device, not as the end of the stream.
    virtual bool failed() { return false; }

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    SampleFormat format() const { return format_; }
    // Most frames queued at once (0 when closed).
    long bufferFrames() const { return bufferFrames_; }
    // Frames the device takes per period, its unit of wake-ups (0: unknown).
    long periodFrames() const { return periodFrames_; }
    std::string lastError() const { return lastError_; }
    // Name of the backend ("pulse", "alsa", "null"), for logs and tests.
    virtual const char* backend() const = 0;
    // The device choice in force when OpenOutput opened this output.
    uint64_t choiceGeneration() const { return choiceGeneration_; }

protected:
    friend struct OutputOpener;
    Output() = default;
    // writeSome() for samples in format().
    virtual long writeFrames(const void* samples, long frames, int timeoutMs) = 0;
    int rate_ = 0;
    int channels_ = 0;
    SampleFormat format_ = SampleFormat::S16;
    long bufferFrames_ = 0;
    long periodFrames_ = 0;
    std::string lastError_;

private:
    uint64_t choiceGeneration_ = 0;
};

// The ALSA device named by QUORVEX_ALSA_DEVICE; empty when it is not set.
std::string ForcedAlsaDevice();

// The device chosen for the streams (the program's output choice), as an
// id: "" the automatic rule of OpenOutput; "pulse:<sink name>" a sink of the
// sound server; "alsa:<device>" an ALSA device ("default",
// "hw:CARD=<id>,DEV=<n>", "plughw:CARD=<id>,DEV=<n>", "hw:<n>,<n>" or
// "plughw:<n>,<n>"). Each copy of this library in a process (each engine
// library) holds its own choice. Any thread. Returns whether id is "" or
// well-formed (ParseDeviceId); an ill-formed one is kept all the same.
bool SetChosenDevice(const std::string& id);
std::string ChosenDevice();
// How many times the chosen device was found missing (at an open, or lost
// while playing) after it had last been found or chosen: each such time the
// automatic output took its place. Further opens while it stays missing do
// not count again.
long ChosenDeviceFallbacks();
// True when out was opened under an earlier choice than the one in force
// (and QUORVEX_ALSA_DEVICE does not override both): a stream that follows
// belongs on the newly chosen device.
bool ChoiceChanged(const Output& out);
// The parts of a device id. False for an id that names no device we open
// (a sink name outside [A-Za-z0-9._-], an ALSA name of another form, an
// unknown backend): such a choice counts as a missing device, so nothing
// from a settings file reaches ALSA's or the server's parsers.
bool ParseDeviceId(const std::string& id, std::string* backend, std::string* name);

// Opens the output for a stream: QUORVEX_ALSA_DEVICE set forces ALSA on that
// device; otherwise the chosen device (SetChosenDevice) when there is one,
// else the sound server when one answers, else ALSA "default". A chosen
// device that cannot be opened (other than busy) gives way to the automatic
// rule; one lost while playing is replaced by an automatic output on the
// fly, the frames it still held lost. QUORVEX_OUTPUT=null gives the null
// backend (swallows everything at once). On failure returns nullptr and
// sets *result (Busy or Failed) and *error.
std::unique_ptr<Output> OpenOutput(int rate, int channels, int bufferMs, OpenResult* result,
                                   std::string* error = nullptr, SampleFormat format = SampleFormat::S16);

}  // namespace quorvex::audio
