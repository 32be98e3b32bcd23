// Opening files for playing, and the queued file that follows the open one:
// the UI side of the join (the audio thread's side is in audio_thread.cpp).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine.h"
#include "internal.h"
#include "span_source.h"

namespace vbmp3::engine {

namespace {

// Text of a tag field: up to the first NUL, blanks trimmed.
std::string FieldText(const char* p, size_t n) {
    size_t len = strnlen(p, n);
    std::string s(p, len);
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Copies UTF-8 text into a NUL-padded field, never cutting a character.
void PutField(char* dst, size_t n, const std::string& s) {
    std::memset(dst, 0, n);
    size_t len = std::min(s.size(), n - 1);
    while (len > 0 && len < s.size() && (static_cast<unsigned char>(s[len]) & 0xC0) == 0x80) --len;
    std::memcpy(dst, s.data(), len);
}

}  // namespace

int32_t Engine::openTrack(const char* path, InputInfo* info, Track* t, Span span) {
    if (!path || !*path) return fail(VBMP3_ERR_OPEN_FILE, "open: no file name");
    if (access(path, R_OK) != 0)
        return fail(VBMP3_ERR_OPEN_FILE, "open %s: %s", path, std::strerror(errno));
    Container kind = Container::None;
    std::unique_ptr<Source> raw = OpenSource(path, quality_, &kind, true);
    if (!raw) return fail(VBMP3_ERR_FORMAT, "open %s: not a stream this library decodes", path);
    if (span.start != 0 || span.end > 0) {
        const int64_t rate = raw->info().rate;
        const int64_t frames = raw->info().frames;
        const int64_t first = int64_t{span.start} * rate / 75;
        const int64_t last = span.end > 0 ? std::min<int64_t>(int64_t{span.end} * rate / 75, frames) : frames;
        if (span.start < 0 || first >= frames || last <= first)
            return fail(VBMP3_ERR_ARGUMENT, "open %s: span %d-%d is not inside the file", path,
                        span.start, span.end);
        auto part = std::make_unique<SpanSource>(std::move(raw), first, last - first);
        if (!part->ok()) return fail(VBMP3_ERR_FORMAT, "open %s: cannot seek to the span's start", path);
        raw = std::move(part);
    }
    std::shared_ptr<Source> src = std::move(raw);
    const SourceInfo& si = src->info();
    if (info) {
        std::memset(info, 0, sizeof *info);
        TagInfo tag;
        std::memset(&tag, 0, sizeof tag);
        bool haveTag = internal::ReadTag(path, &tag);
        if (kind == Container::WavePcm) {
            PutField(info->title, sizeof info->title, "WAVE_FORMAT_PCM");
        } else if (haveTag) {
            PutField(info->title, sizeof info->title, FieldText(tag.title, sizeof tag.title));
        }
        if (haveTag) PutField(info->artist, sizeof info->artist, FieldText(tag.artist, sizeof tag.artist));
        info->bitRate = si.variable ? 0 : si.bitRateKbps;
        info->sampleRate = si.rate;
        info->totalSec = si.rate > 0 ? static_cast<int32_t>(si.frames / si.rate) : 0;
    }
    t->gen = ++gen_;
    t->path = path;
    t->source = std::move(src);
    t->kind = kind;
    t->openQuality = kind == Container::WavePcm || kind == Container::Coded ? 0 : quality_;
    t->gain = internal::ReadReplayGain(path);
    applyGain(t->source.get(), t->gain);
    return 1;
}

int32_t Engine::queueNext(const char* path, InputInfo* info, Span span) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (!thread_.joinable() || !running_ || !source_ || mode_ != RunMode::Play) return fail(VBMP3_ERR_NOT_OPEN);
    if (!path) {
        setQueue(Track{});
        return 1;
    }
    Track t;
    if (!openTrack(path, info, &t, span)) {
        const int32_t err = lastError_;
        setQueue(Track{});
        return fail(err);
    }
    if (!setQueue(std::move(t))) return fail(VBMP3_ERR_NOT_OPEN);
    return 1;
}

int32_t Engine::trackNumber() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    return trackNumber_;
}

bool Engine::setQueue(Track t) {
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(cmdMu_);
        // The end of the current file is written and nothing was queued:
        // it ends; too late for a queue.
        const bool refused = cmd_.closed && t.source;
        if (refused) t = Track{};
        const bool taken = cmd_.nextGen != 0 && cmd_.takenGen == cmd_.nextGen;
        uint64_t seq = 0;
        if (taken) {
            // Its frames are being written: the audio thread goes back to
            // what is heard of this file and decodes on from there, so the
            // change acts at its end. The replaced file stays known until
            // it answers (within a few ms it may have been heard already).
            int64_t outNow = 0;
            const double track = trackNow(published(), &outNow);
            seq = overridePosition(track, outNow);
            if (queued_.source) replaced_.emplace_back(std::move(queued_), seq);
            cmd_.unjoin = true;
            cmd_.seq = seq;
        }
        queued_ = std::move(t);
        cmd_.next = queued_.source;
        cmd_.nextGen = queued_.source ? queued_.gen : 0;
        ++cmd_.posted;
        ok = !refused;
    }
    cmdCv_.notify_all();
    return ok;
}

void Engine::forgetQueue() {
    queued_ = Track{};
    replaced_.clear();
    std::lock_guard<std::mutex> lock(cmdMu_);
    cmd_.next.reset();
    cmd_.nextGen = 0;
}

void Engine::settle() {
    if (!thread_.joinable()) return;
    const Published p = published();
    int64_t outNow = 0;
    trackNow(p, &outNow);
    uint64_t heard = p.gen;
    int32_t joins = p.joins;
    if (p.pendingGen && outNow >= p.joinOut) {
        heard = p.pendingGen;
        ++joins;
    }
    if (heard != curGen_) {
        Track* t = queued_.source && queued_.gen == heard ? &queued_ : nullptr;
        for (auto& r : replaced_)
            if (r.first.gen == heard) t = &r.first;
        if (t) {
            // The listener has reached the joined file: it is the open one
            // now, and nothing is queued.
            Track now = std::move(*t);
            const bool qualityChanged = now.openQuality != openQuality_;
            source_ = std::move(now.source);
            path_ = std::move(now.path);
            kind_ = now.kind;
            openQuality_ = now.openQuality;
            gain_ = now.gain;
            curGen_ = now.gen;
            analyzer_.start(source_->info().rate);
            forgetQueue();
            trackNumber_ = std::max(trackNumber_ + 1, joins);
            if (qualityChanged) sendShape();
        }
    }
    // Replaced files the audio thread has answered for and does not hold.
    if (!p.overridden)
        replaced_.erase(std::remove_if(replaced_.begin(), replaced_.end(),
                                       [&](const std::pair<Track, uint64_t>& r) {
                                           const uint64_t g = r.first.gen;
                                           return p.seq >= r.second && p.gen != g && p.pendingGen != g &&
                                                  p.aheadGen != g;
                                       }),
                        replaced_.end());
    // A queued file the audio thread dropped (it did not decode).
    if (queued_.source) {
        std::lock_guard<std::mutex> lock(cmdMu_);
        if (cmd_.nextGen != queued_.gen) queued_ = Track{};
    }
}

}  // namespace vbmp3::engine
