#include "playback.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "mci.h"

namespace quorvex::mci {

namespace {
constexpr long kChunkFrames = 1024;  // ~23 ms at 44.1 kHz: bounds stop latency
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
    if (out_.isOpen()) {
        out_.drop();
    } else {
        switch (out_.open(source_->rate(), source_->channels())) {
            case audio::OpenResult::Ok:
                break;
            case audio::OpenResult::Busy:
                mode_ = static_cast<int>(Mode::Stopped);
                return MCI_ERR_DEVICE_BUSY;
            case audio::OpenResult::Failed:
                mode_ = static_cast<int>(Mode::Stopped);
                return MCI_ERR_HARDWARE;
        }
    }
    mode_ = static_cast<int>(Mode::Playing);
    try {
        thread_ = std::thread(&Playback::run, this);
    } catch (const std::system_error&) {
        out_.close();
        mode_ = static_cast<int>(Mode::Stopped);
        return MCI_ERR_OUT_OF_MEMORY;
    }
    return MCI_OK;
}

void Playback::pause() {
    if (mode() != Mode::Playing) return;
    halt();
    if (mode() != Mode::Playing) return;  // it reached the end meanwhile
    out_.drop();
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
    out_.close();
    mode_ = static_cast<int>(Mode::Stopped);
}

void Playback::run() {
    const int channels = source_->channels();
    std::vector<int16_t> buf(static_cast<size_t>(kChunkFrames * channels));
    int64_t written = 0;  // frames of the medium written
    long padding = 0;     // silence written after the end
    auto heard = [&] {
        const int64_t h = written - std::max<long>(out_.delayFrames() - padding, 0);
        if (h > played_.load()) played_ = h;
    };
    // Writes frames in small waits so that a stalled device cannot keep
    // halt() waiting; false when the device failed or a halt came.
    auto put = [&](const int16_t* p, long frames) {
        while (frames > 0 && !quit_) {
            const long k = out_.writeSome(p, frames, 20);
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
            out_.drop();
            mode_ = static_cast<int>(Mode::NotReady);
            return;
        }
        if (n > 0) {
            written += n;
            heard();
            continue;
        }
        // The end. ALSA starts a stream once its buffer is full: when less
        // than a buffer was written and it waits unheard, pad with a buffer
        // of silence so that it plays. Then wait until only the padding is
        // left and release the device. A device whose delay never drains is
        // given up after its delay + 1 s.
        const long buffer = out_.bufferFrames() > 0 ? out_.bufferFrames() : source_->rate() / 5;
        const long pad = written < buffer && out_.delayFrames() > 0 ? buffer : 0;
        std::fill(buf.begin(), buf.end(), int16_t(0));
        while (padding < pad && !quit_) {
            const long k = std::min<long>(kChunkFrames, pad - padding);
            if (!put(buf.data(), k)) break;
            padding += k;
        }
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(out_.delayFrames() * 1000 / source_->rate() + 1000);
        while (!quit_ && out_.delayFrames() > padding &&
               std::chrono::steady_clock::now() < deadline) {
            heard();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (quit_) break;
        played_ = written;
        out_.close();
        mode_ = static_cast<int>(Mode::Stopped);
        return;
    }
    heard();
}

}  // namespace quorvex::mci
