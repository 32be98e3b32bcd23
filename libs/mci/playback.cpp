#include "playback.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "log.h"
#include "mci.h"

namespace quorvex::mci {

namespace {
constexpr long kChunkFrames = 1024;  // ~23 ms at 44.1 kHz: bounds stop latency
constexpr int kBufferMs = 200;
// The end waits for what is queued to be heard, for at most the queue's
// length plus this (a sound server may never report an empty queue).
constexpr int kDrainMarginMs = 150;
}

Playback::Playback(std::unique_ptr<Source> source) : source_(std::move(source)) {}

Playback::~Playback() { stop(); }

int64_t Playback::positionMs() const {
    const int rate = source_->rate();
    return rate > 0 ? positionFrame() * 1000 / rate : 0;
}

void Playback::halt() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
    quit_ = false;
}

int Playback::play(int64_t fromMs) {
    if (fromMs < 0 && mode() == Mode::Playing) return MCI_OK;  // already playing: no glitch
    halt();
    int64_t frame = positionFrame();
    if (fromMs >= 0) {
        if (fromMs > source_->lengthMs()) return MCI_ERR_OUTOFRANGE;
        frame = source_->frameForMs(fromMs);
    }
    const int64_t at = source_->seekFrame(frame);
    if (at < 0) {
        mode_ = static_cast<int>(Mode::NotReady);
        return MCI_ERR_HARDWARE;
    }
    baseFrame_ = at;
    played_ = 0;
    if (out_ && out_->isOpen()) {
        out_->drop();
    } else {
        audio::OpenResult r = audio::OpenResult::Failed;
        out_ = audio::OpenOutput(source_->rate(), source_->channels(), kBufferMs, &r);
        if (!out_) {
            mode_ = static_cast<int>(Mode::Stopped);
            return r == audio::OpenResult::Busy ? MCI_ERR_DEVICE_BUSY : MCI_ERR_HARDWARE;
        }
    }
    mode_ = static_cast<int>(Mode::Playing);
    try {
        thread_ = std::thread(&Playback::run, this);
    } catch (const std::system_error&) {
        out_.reset();
        mode_ = static_cast<int>(Mode::Stopped);
        return MCI_ERR_OUT_OF_MEMORY;
    }
    return MCI_OK;
}

void Playback::pause() {
    if (mode() != Mode::Playing) return;
    halt();
    if (mode() != Mode::Playing) return;  // it reached the end meanwhile
    if (out_) out_->drop();
    const int64_t at = positionFrame();
    baseFrame_ = at;
    played_ = 0;
    mode_ = static_cast<int>(Mode::Paused);
}

void Playback::stop() {
    halt();
    const int64_t at = positionFrame();
    baseFrame_ = at;
    played_ = 0;
    out_.reset();
    mode_ = static_cast<int>(Mode::Stopped);
}

void Playback::run() {
    audio::Output& out = *out_;
    const int channels = source_->channels();
    std::vector<int16_t> buf(static_cast<size_t>(kChunkFrames * channels));
    int64_t written = 0;  // frames of the medium written
    auto heard = [&] {
        const int64_t h = written - out.delayFrames();
        if (h > played_.load()) played_ = h;
    };
    // Writes frames in small waits so that a stalled device cannot keep
    // halt() waiting; false when the device failed or a halt came.
    auto put = [&](const int16_t* p, long frames) {
        while (frames > 0 && !quit_) {
            const long k = out.writeSome(p, frames, 20);
            if (k < 0) return false;
            p += k * channels;
            frames -= k;
        }
        return frames == 0;
    };
    while (!quit_) {
        const long n = source_->read(buf.data(), kChunkFrames);
        if (n < 0 || (n > 0 && !put(buf.data(), n))) {
            if (quit_) break;
            QLOG_ERROR("mci", "playback stopped: %s",
                       n < 0 ? "the medium could not be read" : "the sound output failed");
            out.drop();
            mode_ = static_cast<int>(Mode::NotReady);
            return;
        }
        if (n > 0) {
            written += n;
            heard();
            continue;
        }
        // The end: let what is queued be heard (drain starts a stream that
        // holds less than its start threshold), then release the device.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(out.delayFrames() * 1000 / source_->rate() + kDrainMarginMs);
        while (!quit_) {
            heard();
            if (out.drain(20) || out.failed() || std::chrono::steady_clock::now() >= deadline) break;
        }
        if (quit_) break;
        if (out.failed()) {  // lost while the end played out: not the end
            out.drop();
            mode_ = static_cast<int>(Mode::NotReady);
            return;
        }
        played_ = written;
        out.close();
        mode_ = static_cast<int>(Mode::Stopped);
        return;
    }
    heard();
}

}  // namespace quorvex::mci
