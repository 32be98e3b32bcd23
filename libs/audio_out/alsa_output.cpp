#include "alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "log.h"

namespace quorvex::audio {

AlsaOutput::AlsaOutput(std::string device) : device_(std::move(device)) {
    if (device_.empty()) device_ = ForcedAlsaDevice();
    if (device_.empty()) device_ = "default";
}

AlsaOutput::~AlsaOutput() { close(); }

OpenResult AlsaOutput::open(int rate, int channels, int bufferMs, SampleFormat format) {
    close();
    if (rate <= 0 || channels <= 0 || bufferMs <= 0) {
        lastError_ = "bad stream parameters";
        return OpenResult::Failed;
    }
    int err = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        pcm_ = nullptr;
        lastError_ = "snd_pcm_open(" + device_ + "): " + snd_strerror(err);
        return err == -EBUSY ? OpenResult::Busy : OpenResult::Failed;
    }
    // Deeper samples in the first format the device takes; 16 bits always.
    struct Choice {
        snd_pcm_format_t alsa;
        SampleFormat ours;
        bool packed;
    };
    const Choice deep[] = {{SND_PCM_FORMAT_S32_LE, SampleFormat::S32, false},
                           {SND_PCM_FORMAT_S24_3LE, SampleFormat::S32, true}};
    const Choice plain{SND_PCM_FORMAT_S16_LE, SampleFormat::S16, false};
    Choice chosen = plain;
    auto setParams = [&](snd_pcm_format_t f) {
        return snd_pcm_set_params(pcm_, f, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                                  static_cast<unsigned>(rate), 1, static_cast<unsigned>(bufferMs) * 1000u);
    };
    err = -EINVAL;
    snd_pcm_hw_params_t* any = nullptr;
    snd_pcm_hw_params_alloca(&any);
    if (format == SampleFormat::S32 && snd_pcm_hw_params_any(pcm_, any) >= 0) {
        for (const Choice& c : deep) {
            // Asked first, so that a refusal is not reported on stderr.
            if (snd_pcm_hw_params_test_format(pcm_, any, c.alsa) < 0) continue;
            err = setParams(c.alsa);
            if (err == 0) {
                chosen = c;
                break;
            }
            if (err == -EBUSY) break;
        }
    }
    if (err < 0 && err != -EBUSY) err = setParams(plain.alsa);
    if (err < 0) {
        lastError_ = std::string("snd_pcm_set_params: ") + snd_strerror(err);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return err == -EBUSY ? OpenResult::Busy : OpenResult::Failed;
    }
    // Silence behind the play position: a stream that runs out at its end
    // plays silence, not stale samples, until the underrun stops it.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    if (snd_pcm_sw_params_current(pcm_, sw) == 0 && snd_pcm_sw_params_get_boundary(sw, &boundary) == 0 &&
        snd_pcm_sw_params_set_silence_threshold(pcm_, sw, 0) == 0 &&
        snd_pcm_sw_params_set_silence_size(pcm_, sw, boundary) == 0) {
        snd_pcm_sw_params(pcm_, sw);
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    canPause_ = snd_pcm_hw_params_current(pcm_, hw) == 0 && snd_pcm_hw_params_can_pause(hw) == 1;
    snd_pcm_type_t type = snd_pcm_type(pcm_);
    const bool ioPlugin = type == SND_PCM_TYPE_IOPLUG || type == SND_PCM_TYPE_EXTPLUG;
    canRewind_ = !ioPlugin;
    serverPlugin_ = false;
    snd_output_t* dump = nullptr;
    if (ioPlugin && snd_output_buffer_open(&dump) == 0) {
        // The plugin names itself in its description.
        if (snd_pcm_dump(pcm_, dump) == 0) {
            char* text = nullptr;
            size_t n = snd_output_buffer_string(dump, &text);
            const std::string s(text ? text : "", text ? n : 0);
            serverPlugin_ = s.find("PulseAudio") != std::string::npos || s.find("PipeWire") != std::string::npos;
        }
        snd_output_close(dump);
    }
    snd_pcm_uframes_t bufSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    const bool got = snd_pcm_get_params(pcm_, &bufSize, &periodSize) == 0;
    bufferFrames_ = got ? static_cast<long>(bufSize) : 0;
    periodFrames_ = got ? static_cast<long>(periodSize) : 0;
    written_ = 0;
    pace_ = 1;
    restartPace();
    rate_ = rate;
    channels_ = channels;
    format_ = chosen.ours;
    packed24_ = chosen.packed;
    paused_ = false;
    tailArmed_ = false;
    return OpenResult::Ok;
}

void AlsaOutput::close() {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    bufferFrames_ = 0;
    periodFrames_ = 0;
    paused_ = false;
    failed_ = false;
    oddSince_.reset();
}

long AlsaOutput::writeFrames(const void* samples, long frames, int timeoutMs) {
    if (!pcm_) return -1;
    if (frames <= 0) return 0;
    tailArmed_ = false;
    if (packed24_) {
        // The top three bytes of each sample, at most a buffer's worth.
        frames = std::min(frames, std::max(bufferFrames_, 1L));
        const long n = frames * channels_;
        packed_.resize(static_cast<size_t>(3 * n));
        const auto* in = static_cast<const int32_t*>(samples);
        for (long i = 0; i < n; ++i) {
            const auto v = static_cast<uint32_t>(in[i]);
            packed_[3 * i] = static_cast<unsigned char>(v >> 8);
            packed_[3 * i + 1] = static_cast<unsigned char>(v >> 16);
            packed_[3 * i + 2] = static_cast<unsigned char>(v >> 24);
        }
        samples = packed_.data();
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (n >= 0) {
            written_ += n;
            return static_cast<long>(n);
        }
        if (n == -EAGAIN) {
            // Less room than asked for and less than a period (alsa-lib then
            // writes nothing): fill the room there is.
            const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
            if (room > 0 && room < frames) {
                frames = static_cast<long>(room);
                continue;
            }
            int w = snd_pcm_wait(pcm_, timeoutMs);
            if (w == 0) return 0;  // no room in time
            if (w > 0) continue;
            n = w;
        }
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
            lastError_ = std::string("snd_pcm_writei: ") + snd_strerror(static_cast<int>(n));
            QLOG_ERROR("audio", "%s (%s)", lastError_.c_str(), device_.c_str());
            failed_ = true;
            return -1;
        }
        written_ = 0;  // recovered from an underrun: the queue starts empty
        restartPace();
    }
    return 0;
}

int AlsaOutput::msUntilRoom(long frames) {
    if (!pcm_) return 0;
    frames = std::min(frames, bufferFrames_);
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0 || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) {
        restartPace();
        return 0;  // something for writeSome to recover from or start
    }
    if (avail >= frames) return 0;
    // The pace over at least a quarter of a second, so that a device faster
    // than its rate (as the tests' quick devices are) is not overslept.
    const auto now = Clock::now();
    const int64_t taken = written_ - (bufferFrames_ - avail);
    if (!paceFrom_) {
        paceFrom_ = true;
        paceTime_ = now;
        paceTaken_ = taken;
    } else if (const double dt = std::chrono::duration<double>(now - paceTime_).count(); dt >= 0.25) {
        pace_ = std::clamp(static_cast<double>(taken - paceTaken_) / (dt * rate_), 1.0, 16.0);
        paceTime_ = now;
        paceTaken_ = taken;
    }
    const double ms = static_cast<double>(frames - avail) * 1000.0 / (rate_ * pace_);
    return std::max(1, static_cast<int>(std::ceil(ms)));
}

long AlsaOutput::delayFrames() {
    if (!pcm_) return 0;
    snd_pcm_sframes_t d = 0;
    if (snd_pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
    return static_cast<long>(d);
}

long AlsaOutput::rewind(long frames) {
    if (!pcm_ || frames <= 0 || !canRewind_) return 0;
    snd_pcm_sframes_t can = snd_pcm_rewindable(pcm_);
    if (can <= 0) return 0;
    snd_pcm_sframes_t got = snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(std::min<long>(frames, can)));
    if (got <= 0) return 0;
    written_ -= got;
    return static_cast<long>(got);
}

void AlsaOutput::drop() {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    paused_ = false;
    tailArmed_ = false;
    written_ = 0;
    restartPace();
}

bool AlsaOutput::drain(int timeoutMs) {
    if (!pcm_) return true;
    if (paused_) setPaused(false);
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (true) {
        const auto now = Clock::now();
        const snd_pcm_state_t st = snd_pcm_state(pcm_);
        snd_pcm_sframes_t d = 0;
        const int delayed = snd_pcm_delay(pcm_, &d);
        const bool known = delayed == 0;
        // Gone: unplugged, or a sound server that ended, also while the
        // tail plays out. A server's plugin then answers the delay with an
        // error other than an underrun for good; it may do so for a moment
        // at the start or end of a stream too, so only an answer that lasts
        // counts.
        const bool odd = delayed < 0 && delayed != -EPIPE && delayed != -ESTRPIPE && delayed != -EAGAIN;
        if (!odd) {
            oddSince_.reset();
        } else if (!oddSince_) {
            oddSince_ = now;
        }
        if (st == SND_PCM_STATE_DISCONNECTED || (oddSince_ && now - *oddSince_ >= kGoneAfter)) {
            lastError_ = std::string("the device is gone: ") +
                         snd_strerror(delayed < 0 ? delayed : -ENODEV);
            failed_ = true;
            return true;
        }
        if (!tailArmed_) {
            if (st == SND_PCM_STATE_PREPARED) {
                // Less than the start threshold was written: start it by hand
                // (what is queued is the buffer less the room left; a plugin
                // may not know its delay before it runs).
                const snd_pcm_sframes_t room = snd_pcm_avail(pcm_);
                if (room < 0 || room >= bufferFrames_ || snd_pcm_start(pcm_) < 0) return true;
                continue;
            }
            if (st == SND_PCM_STATE_RUNNING && (!known || d > 0)) {
                // Still playing.
            } else {
                // Ran out: the device has played everything then. A sound
                // server's plugin only guesses how far its server has got,
                // and under load the server lags behind the guess: there the
                // caller's time limit decides.
                tailArmed_ = true;
                tailEnd_ = serverPlugin_ ? Clock::time_point::max()
                                     : now + std::chrono::microseconds(known && d > 0 ? int64_t{d} * 1000000 / rate_ : 0);
            }
        }
        if (tailArmed_ && now >= tailEnd_) return true;
        if (now >= until) return false;
        const auto next = tailArmed_ ? std::min(tailEnd_, until) : std::min(until, now + std::chrono::milliseconds(5));
        std::this_thread::sleep_until(next);
    }
}

void AlsaOutput::setPaused(bool paused) {
    if (!pcm_ || paused == paused_) return;
    if (canPause_) {
        // Pausing a stream that has not started yet is refused by ALSA;
        // nothing is playing then, so there is nothing to hold.
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING || !paused) snd_pcm_pause(pcm_, paused ? 1 : 0);
    } else if (paused) {
        drop();
    }
    paused_ = paused;
    restartPace();
}

}  // namespace quorvex::audio
