// A span of another source: frames [first, first + length) of it, numbered
// from 0, so positions, seeks, the length and the end all keep to the span.
#pragma once

#include <algorithm>
#include <memory>

#include "source.h"

namespace vbmp3::engine {

class SpanSource final : public Source {
public:
    // `first` and `length` are clamped to the inner stream.
    SpanSource(std::unique_ptr<Source> inner, int64_t first, int64_t length) : inner_(std::move(inner)) {
        info_ = inner_->info();
        first_ = std::clamp<int64_t>(first, 0, info_.frames);
        info_.frames = std::clamp<int64_t>(length, 0, info_.frames - first_);
        ok_ = inner_->seek(first_);
    }
    bool ok() const { return ok_; }

    long read(int16_t* out, long frames) override {
        const long n = room(frames);
        if (n <= 0) return n;
        const long r = inner_->read(out, n);
        if (r > 0) pos_ += r;
        return r;
    }
    long readWide(int32_t* out, long frames) override {
        const long n = room(frames);
        if (n <= 0) return n;
        const long r = inner_->readWide(out, n);
        if (r > 0) pos_ += r;
        return r;
    }
    bool seek(int64_t frame) override {
        pos_ = std::clamp<int64_t>(frame, 0, info_.frames);
        return inner_->seek(first_ + pos_);
    }

private:
    long room(long frames) const {
        if (!ok_) return -1;
        return static_cast<long>(std::min<int64_t>(frames, info_.frames - pos_));
    }
    std::unique_ptr<Source> inner_;
    int64_t first_ = 0;
    int64_t pos_ = 0;
    bool ok_ = false;
};

}  // namespace vbmp3::engine
