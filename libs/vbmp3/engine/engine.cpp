#include "engine.h"

#include <output.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "internal.h"
#include "log.h"
#include "wave_writer.h"

namespace vbmp3::engine {

using quorvex::audio::Output;
using quorvex::audio::OpenResult;
using quorvex::audio::SampleFormat;

Engine& Engine::instance() {
    static Engine* e = new Engine();  // never destroyed: calls may come during exit
    return *e;
}

Engine::Engine() = default;
Engine::~Engine() = default;

int32_t Engine::fail(int32_t err) {
    QLOG_DEBUG("vbmp3", "call refused with error %d", err);
    lastError_ = err;
    return 0;
}

int32_t Engine::fail(int32_t err, const char* format, ...) {
    char text[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    QLOG_ERROR("vbmp3", "%s", text);
    lastError_ = err;
    return 0;
}

int32_t Engine::init() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    inited_ = true;
    lastError_ = 0;
    return 1;
}

int32_t Engine::freeAll() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    stopThread();
    source_.reset();
    path_.clear();
    kind_ = Container::None;
    inited_ = false;
    return 1;
}

int32_t Engine::close() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    stopThread();
    source_.reset();
    path_.clear();
    kind_ = Container::None;
    trackNumber_ = 0;
    ended_ = false;
    endTrack_ = 0;
    return 1;
}

int32_t Engine::lastError() { return lastError_.load(); }

int32_t Engine::fileType(const char* path) {
    if (!path || !*path) return -1;
    Container kind = Container::None;
    if (!OpenSource(path, 0, &kind, false)) {
        QLOG_DEBUG("vbmp3", "file type of %s: not a stream this library decodes", path);
        return -1;
    }
    if (kind == Container::Coded) return (internal::CodedTagFlags(path) | VBMP3_FT_CODED) & 0x7FFFFFFF;
    int32_t flags = internal::TagFlags(path);
    switch (kind) {
        case Container::Rmp: flags |= VBMP3_FT_RMP; break;
        case Container::WaveMpeg: flags |= VBMP3_FT_WAVE_MPEG; break;
        case Container::WavePcm: flags |= VBMP3_FT_PCM; break;
        default: break;
    }
    return flags & 0x7FFFFFFF;
}

int32_t Engine::open(const char* path, InputInfo* info, Span span) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    stopThread();
    source_.reset();
    path_.clear();
    ended_ = false;
    endTrack_ = 0;
    trackNumber_ = 0;
    if (!inited_)
        return fail(VBMP3_ERR_NOT_INIT, "open %s: vbmp3_init was not called", path ? path : "");
    Track t;
    if (!openTrack(path, info, &t, span)) return 0;
    source_ = std::move(t.source);
    path_ = std::move(t.path);
    kind_ = t.kind;
    openQuality_ = t.openQuality;
    gain_ = t.gain;
    curGen_ = t.gen;
    lastError_ = 0;
    return 1;
}

void Engine::stopThread() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(cmdMu_);
            cmd_.quit = true;
            ++cmd_.posted;
        }
        cmdCv_.notify_all();
        thread_.join();
    }
    running_ = false;
    paused_ = false;
    cmd_ = Commands{};
    forgetQueue();
}

ShapeConfig Engine::shapeFor(RunMode mode) const {
    ShapeConfig c;
    if (mode == RunMode::Play) {
        c.pitch = pitch_;
        c.step = step_;
    }
    // The equaliser works on full-rate decoding only ("high quality").
    c.eqOn = eqOn_ && openQuality_ == 0;
    c.eq = eq_;
    return c;
}

void Engine::sendShape() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(cmdMu_);
        cmd_.shape = shapeFor(mode_);
        ++cmd_.shapeGen;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
}

int32_t Engine::play() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    return start(RunMode::Play, {});
}

int32_t Engine::decodeWave(const char* dst, bool aloud) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!dst || !*dst) {
        stopThread();
        return fail(VBMP3_ERR_OPEN_FILE, "decode to WAVE: no file name");
    }
    return start(aloud ? RunMode::PlayAndDecode : RunMode::DecodeFast, dst);
}

int32_t Engine::start(RunMode mode, const std::string& dst) {
    stopThread();
    ended_ = false;
    endTrack_ = 0;
    if (!inited_) return fail(VBMP3_ERR_NOT_INIT);
    if (!source_) return fail(VBMP3_ERR_NOT_OPEN);
    const SourceInfo& si = source_->info();
    std::unique_ptr<Output> out;
    if (mode != RunMode::DecodeFast) {
        OpenResult r = OpenResult::Failed;
        // Deeper sources to a 32-bit output where the device takes one.
        out = quorvex::audio::OpenOutput(si.rate, 2, kBufferMs, &r, nullptr,
                                         si.bits > 16 ? SampleFormat::S32 : SampleFormat::S16);
        if (r == OpenResult::Busy)
            return fail(VBMP3_ERR_DEVICE_BUSY, "play %s: the sound device is busy", path_.c_str());
        if (!out) return fail(VBMP3_ERR_DEVICE, "play %s: no sound output", path_.c_str());
    }
    if (!source_->seek(0))
        return fail(VBMP3_ERR_FORMAT, "play %s: the stream cannot be read from its start",
                    path_.c_str());
    std::unique_ptr<WaveWriter> wav;  // last: nothing can fail after it
    if (mode != RunMode::Play) {
        wav = std::make_unique<WaveWriter>();
        if (!wav->open(dst, si.rate, si.fileChannels))
            return fail(VBMP3_ERR_OPEN_FILE, "decode %s: no WAVE file made", path_.c_str());
    }
    mode_ = mode;
    cmd_ = Commands{};
    cmd_.shape = shapeFor(mode);
    analyzer_.start(si.rate);
    {
        std::lock_guard<std::mutex> lock(pubMu_);
        pub_ = Published{};
        pub_.stamp = Now();
        pub_.rate = si.rate;
        pub_.gen = curGen_;
        pubMinSeq_ = 0;
        seq_ = 0;
    }
    running_ = true;
    paused_ = false;
    trackNumber_ = 0;
    lastError_ = 0;
    try {
        thread_ = std::thread(
            [this](std::unique_ptr<Output> o, std::unique_ptr<WaveWriter> w, std::shared_ptr<Source> s,
                   uint64_t gen) {
                try {
                    run(std::move(o), std::move(w), std::move(s), gen);
                } catch (...) {
                    // Out of memory in the audio thread: end as a failed play.
                    QLOG_ERROR("vbmp3", "play %s: out of memory", path_.c_str());
                    lastError_ = VBMP3_ERR_DEVICE;
                    ended_ = true;
                    running_ = false;
                }
            },
            std::move(out), std::move(wav), source_, curGen_);
    } catch (...) {
        running_ = false;
        return fail(VBMP3_ERR_DEVICE, "play %s: no audio thread", path_.c_str());
    }
    return 1;
}

int32_t Engine::stop() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (thread_.joinable() && running_) endTrack_ = 0;
    stopThread();
    ended_ = false;
    return 1;
}

int32_t Engine::pause() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (!thread_.joinable() || !running_ || mode_ == RunMode::DecodeFast) return fail(VBMP3_ERR_NOT_OPEN);
    if (paused_) return 1;
    paused_ = true;
    // Freeze the reported position now; the thread follows at once.
    int64_t outNow = 0;
    double track = trackNow(published(), &outNow);
    uint64_t seq = overridePosition(track, outNow);
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        cmd_.paused = true;
        cmd_.seq = seq;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

int32_t Engine::restart() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!thread_.joinable() || !running_) return fail(VBMP3_ERR_NOT_OPEN);
    if (!paused_) return 1;
    paused_ = false;
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        cmd_.paused = false;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

int32_t Engine::seek(int32_t sec) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (!source_ || !thread_.joinable() || !running_) return fail(VBMP3_ERR_NOT_OPEN);
    if (mode_ != RunMode::Play) return fail(VBMP3_ERR_NOT_OPEN);  // a WAVE being written stays whole
    const SourceInfo& si = source_->info();
    int64_t target = std::clamp<int64_t>(static_cast<int64_t>(std::max(sec, 0)) * si.rate, 0, si.frames);
    int64_t outNow = 0;
    trackNow(published(), &outNow);
    uint64_t seq = overridePosition(static_cast<double>(target), outNow);
    // The queue goes: the audio thread seeks within this file (taking back
    // a joined one).
    queued_ = Track{};
    replaced_.clear();
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        cmd_.next.reset();
        cmd_.nextGen = 0;
        cmd_.seekTo = target;
        cmd_.seekGen = curGen_;
        cmd_.seq = seq;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

double Engine::trackNow(const Published& p, int64_t* outNow) const {
    double track = p.track;
    int64_t out = p.outAudible;
    if (p.moving && p.rate > 0) {
        double dt = std::max(0.0, Now() - p.stamp);
        int64_t adv = static_cast<int64_t>(dt * p.rate);
        adv = std::min(adv, p.outWritten - p.outAudible);
        out += std::max<int64_t>(adv, 0);
        track = std::min(track + static_cast<double>(adv) * p.speed, std::max(p.trackWritten, p.track));
    }
    if (outNow) *outNow = out;
    // Counted as heard here before the audio thread says so: from 0.
    if (p.pendingGen && p.pendingGen == curGen_)
        return out >= p.joinOut ? std::min(static_cast<double>(out - p.joinOut) * p.speed, p.pendingWritten) : 0;
    return track;
}

Engine::Published Engine::published() {
    std::lock_guard<std::mutex> lock(pubMu_);
    return pub_;
}

void Engine::publish(const Published& p) {
    std::lock_guard<std::mutex> lock(pubMu_);
    if (p.seq >= pubMinSeq_) pub_ = p;
}

uint64_t Engine::overridePosition(double track, int64_t outAudible) {
    std::lock_guard<std::mutex> lock(pubMu_);
    uint64_t seq = ++seq_;
    pub_.track = track;
    pub_.trackWritten = std::max(pub_.trackWritten, track);
    pub_.outAudible = outAudible;
    pub_.stamp = Now();
    pub_.moving = false;
    pub_.overridden = true;
    pub_.gen = curGen_;
    pub_.pendingGen = 0;
    pub_.joinOut = INT64_MAX;
    pub_.seq = seq;
    pubMinSeq_ = seq;
    return seq;
}

int32_t Engine::state(int32_t* sec) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    int32_t s = 0;
    int32_t result = 0;
    int rate = source_ ? source_->info().rate : 0;
    if (thread_.joinable() && running_ && rate > 0) {
        Published p = published();
        s = static_cast<int32_t>(trackNow(p, nullptr) / rate);
        result = 1;
    } else if (ended_ && rate > 0) {
        s = static_cast<int32_t>(endTrack_.load() / rate);
    }
    if (sec) *sec = s;
    return result;
}

int32_t Engine::setPitch(int32_t percent) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (percent < 20 || percent > 500) return fail(VBMP3_ERR_ARGUMENT);
    pitch_ = percent;
    sendShape();
    return 1;
}

int32_t Engine::setStepPitch(int32_t step, int32_t base) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    (void)base;
    if (step < 1 || step > 5) return fail(VBMP3_ERR_ARGUMENT);
    step_ = step;
    sendShape();
    return 1;
}

int32_t Engine::setVbmp3Option(const int32_t* opt) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!opt) return 0;
    std::memcpy(vbmp3Option_, opt, sizeof vbmp3Option_);
    return 1;
}

int32_t Engine::setDecodeOption(const int32_t* opt) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!opt || opt[0] < 0 || opt[0] > 2) return 0;
    std::memcpy(decodeOption_, opt, sizeof decodeOption_);
    quality_ = opt[0];
    return 1;
}

int32_t Engine::setEqualizer(const int32_t* bands) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!bands) {
        eqOn_ = false;
    } else {
        for (int k = 0; k < kEqBands; ++k) eq_[k] = std::clamp(bands[k], -120, 120);
        eqOn_ = true;
    }
    sendShape();
    return 1;
}

int32_t Engine::reload() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!thread_.joinable() || !running_) return 0;
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        cmd_.reload = true;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

int32_t Engine::wave(int32_t* left, int32_t* right) {
    if (!left || !right) return 0;
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (thread_.joinable() && running_ && mode_ != RunMode::DecodeFast) {
        int64_t out = 0;
        trackNow(published(), &out);
        if (analyzer_.wave(out, left, right)) return 1;
        return 1;
    }
    std::memset(left, 0, Analyzer::kPoints * sizeof(int32_t));
    std::memset(right, 0, Analyzer::kPoints * sizeof(int32_t));
    return 1;
}

int32_t Engine::spectrum(int32_t* left, int32_t* right) {
    if (!left || !right) return 0;
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (thread_.joinable() && running_ && mode_ != RunMode::DecodeFast) {
        int64_t out = 0;
        trackNow(published(), &out);
        analyzer_.spectrum(out, fftWindow_.load(), left, right);
        return 1;
    }
    std::memset(left, 0, Analyzer::kPoints * sizeof(int32_t));
    std::memset(right, 0, Analyzer::kPoints * sizeof(int32_t));
    return 1;
}

int32_t Engine::setFftWindow(int32_t index) {
    if (index < 0 || index > 3) return 0;
    fftWindow_ = index;
    return 1;
}

void Engine::applyGain(Source* source, const tags::ReplayGain& gain) const {
    if (source)
        source->playGain = static_cast<float>(
            tags::PlaybackScale(gain, gainMode_, gainPreamp_ / 10.0, gainFallback_ / 10.0));
}

int32_t Engine::setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (mode < 0 || mode > 2 || preamp < -120 || preamp > 120 || fallback < -120 || fallback > 120)
        return fail(VBMP3_ERR_ARGUMENT);
    gainMode_ = mode;
    gainPreamp_ = preamp;
    gainFallback_ = fallback;
    // The open file, the queued one and those it replaced that may still be
    // heard take the new gain at once.
    applyGain(source_.get(), gain_);
    applyGain(queued_.source.get(), queued_.gain);
    for (auto& r : replaced_) applyGain(r.first.source.get(), r.first.gain);
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

std::string Engine::openPath() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    return path_;
}

int64_t Engine::audibleMs() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    settle();
    if (!source_) return -1;
    int rate = source_->info().rate;
    if (rate <= 0) return -1;
    double track = 0;
    if (thread_.joinable() && running_) track = trackNow(published(), nullptr);
    else if (ended_) track = endTrack_;
    return static_cast<int64_t>(track * 1000.0 / rate);
}

}  // namespace vbmp3::engine

namespace vbmp3::internal {
std::string OpenPath() { return engine::Engine::instance().openPath(); }
int64_t AudibleMs() { return engine::Engine::instance().audibleMs(); }
}  // namespace vbmp3::internal
