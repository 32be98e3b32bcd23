#include "chosen_output.h"

#include <algorithm>

#include "log.h"

namespace quorvex::audio {

ChosenOutput::ChosenOutput(std::unique_ptr<Output> inner, int bufferMs, Replacement replace,
                           std::function<void()> lost)
    : inner_(std::move(inner)), bufferMs_(bufferMs), replace_(std::move(replace)), lost_(std::move(lost)) {
    format_ = inner_->format();
    takeFields();
}

void ChosenOutput::takeFields() {
    rate_ = inner_->rate();
    channels_ = inner_->channels();
    bufferFrames_ = inner_->bufferFrames();
    periodFrames_ = inner_->periodFrames();
    lastError_ = inner_->lastError();
}

bool ChosenOutput::replace() {
    if (!inner_->isOpen()) return false;
    const std::string why = inner_->lastError();
    inner_->close();
    std::unique_ptr<Output> next = replace_ ? replace_(rate_, channels_, bufferMs_, format_) : nullptr;
    if (!next) {
        QLOG_ERROR("audio", "the chosen device was lost (%s) and no other output opens", why.c_str());
        lastError_ = why;
        return false;
    }
    QLOG_WARN("audio", "the chosen device was lost (%s): playing on through %s", why.c_str(), next->backend());
    if (paused_) next->setPaused(true);
    inner_ = std::move(next);
    replaced_ = true;
    takeFields();
    if (lost_) lost_();
    return true;
}

OpenResult ChosenOutput::open(int rate, int channels, int bufferMs, SampleFormat format) {
    // Opened again: on the device the inner output was made for.
    const OpenResult r = inner_->open(rate, channels, bufferMs, format);
    bufferMs_ = bufferMs;
    format_ = inner_->format();
    paused_ = false;
    takeFields();
    return r;
}

void ChosenOutput::close() {
    inner_->close();
    bufferFrames_ = 0;
    paused_ = false;
}

bool ChosenOutput::isOpen() const { return inner_->isOpen(); }

int ChosenOutput::msUntilRoom(long frames) { return inner_->msUntilRoom(frames); }

long ChosenOutput::delayFrames() { return inner_->delayFrames(); }

long ChosenOutput::rewind(long frames) { return inner_->rewind(frames); }

void ChosenOutput::drop() {
    if (inner_->failed()) replace();
    inner_->drop();
}

bool ChosenOutput::drain(int timeoutMs) {
    const bool done = inner_->drain(timeoutMs);
    // Lost during the drain: the end was not heard, but the track ends here
    // all the same (its frames went with the device).
    if (inner_->failed() && replace()) return true;
    return done;
}

void ChosenOutput::setPaused(bool paused) {
    paused_ = paused;
    inner_->setPaused(paused);
}

bool ChosenOutput::canPause() const { return inner_->canPause(); }

bool ChosenOutput::failed() { return inner_->failed() && !replace(); }

const char* ChosenOutput::backend() const { return inner_->backend(); }

long ChosenOutput::writeFrames(const void* samples, long frames, int timeoutMs) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        long n;
        if (format_ == inner_->format()) {
            n = format_ == SampleFormat::S16 ? inner_->writeSome(static_cast<const int16_t*>(samples), frames, timeoutMs)
                                             : inner_->writeSome(static_cast<const int32_t*>(samples), frames, timeoutMs);
        } else {
            // S32 frames to a 16-bit replacement.
            const auto* wide = static_cast<const int32_t*>(samples);
            const long count = frames * channels_;
            narrow_.resize(static_cast<size_t>(std::max(count, 0L)));
            for (long i = 0; i < count; ++i) narrow_[static_cast<size_t>(i)] = static_cast<int16_t>(wide[i] >> 16);
            n = inner_->writeSome(narrow_.data(), frames, timeoutMs);
        }
        if (n >= 0 || !inner_->failed() || !replace()) return n;
    }
    return -1;
}

}  // namespace quorvex::audio
