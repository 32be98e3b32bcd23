#include "engine.h"

#include <output.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "internal.h"
#include "wave_writer.h"

namespace vbmp3::engine {

using quorvex::audio::Output;
using quorvex::audio::OpenResult;
using quorvex::audio::SampleFormat;

namespace {

constexpr int kBufferMs = 200;   // device buffer
constexpr long kBlock = 1152;    // frames decoded per step
constexpr long kFastBlock = 32 * kBlock;  // per step when only a file is written
constexpr int kWaitMs = 20;      // longest wait in the output before commands are looked at
constexpr long kBlend = 256;     // cross-fade after a reload
constexpr double kPublishGapS = 0.004;  // between publishes while writing runs on
// The end of a track waits for what is queued to be heard, for at most the
// queue's length plus this (a sound server may never report an empty queue).
constexpr double kDrainMarginS = 0.15;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// Output frame -> track frame, from marks left by the audio thread.
struct Timeline {
    struct Mark {
        int64_t outEnd;
        double trackEnd;
        double speed;
    };
    std::deque<Mark> marks;
    void reset(int64_t out, double track, double speed) {
        marks.clear();
        marks.push_back({out, track, speed});
    }
    void truncate(int64_t out) {
        while (marks.size() > 1 && marks.back().outEnd > out) marks.pop_back();
    }
    void add(int64_t out, double track, double speed) {
        if (!marks.empty() && marks.back().outEnd == out) marks.back() = {out, track, speed};
        else marks.push_back({out, track, speed});
        while (marks.size() > 4096) marks.pop_front();
    }
    // Drops marks wholly before `out` (the audible frame): no longer needed.
    void prune(int64_t out) {
        while (marks.size() > 2 && marks[1].outEnd < out) marks.pop_front();
    }
    double at(int64_t out) const {
        for (size_t i = 0; i < marks.size(); ++i) {
            const Mark& m = marks[i];
            if (m.outEnd >= out) {
                double t = m.trackEnd - static_cast<double>(m.outEnd - out) * m.speed;
                if (i > 0) t = std::max(t, marks[i - 1].trackEnd);
                return std::max(t, 0.0);
            }
        }
        return marks.empty() ? 0 : marks.back().trackEnd;
    }
};

}  // namespace

Engine& Engine::instance() {
    static Engine* e = new Engine();  // never destroyed: calls may come during exit
    return *e;
}

Engine::Engine() = default;
Engine::~Engine() = default;

int32_t Engine::fail(int32_t err) {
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
    ended_ = false;
    endTrack_ = 0;
    return 1;
}

int32_t Engine::lastError() { return lastError_.load(); }

int32_t Engine::fileType(const char* path) {
    if (!path || !*path) return -1;
    Container kind = Container::None;
    if (!OpenSource(path, 0, &kind, false)) return -1;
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

int32_t Engine::open(const char* path, InputInfo* info) {
    std::lock_guard<std::recursive_mutex> lock(api_);
    stopThread();
    source_.reset();
    path_.clear();
    ended_ = false;
    endTrack_ = 0;
    if (!inited_) return fail(VBMP3_ERR_NOT_INIT);
    if (!path || !*path) return fail(VBMP3_ERR_OPEN_FILE);
    if (access(path, R_OK) != 0) return fail(VBMP3_ERR_OPEN_FILE);
    Container kind = Container::None;
    auto src = OpenSource(path, quality_, &kind, true);
    if (!src) return fail(VBMP3_ERR_FORMAT);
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
    source_ = std::move(src);
    path_ = path;
    kind_ = kind;
    openQuality_ = kind == Container::WavePcm || kind == Container::Coded ? 0 : quality_;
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
        return fail(VBMP3_ERR_OPEN_FILE);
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
        if (r == OpenResult::Busy) return fail(VBMP3_ERR_DEVICE_BUSY);
        if (!out) return fail(VBMP3_ERR_DEVICE);
    }
    if (!source_->seek(0)) return fail(VBMP3_ERR_FORMAT);
    std::unique_ptr<WaveWriter> wav;  // last: nothing can fail after it
    if (mode != RunMode::Play) {
        wav = std::make_unique<WaveWriter>();
        if (!wav->open(dst, si.rate, si.fileChannels)) return fail(VBMP3_ERR_OPEN_FILE);
    }
    mode_ = mode;
    cmd_ = Commands{};
    cmd_.shape = shapeFor(mode);
    analyzer_.start(si.rate);
    {
        std::lock_guard<std::mutex> lock(pubMu_);
        pub_ = Published{};
        pub_.stamp = Now();
        pubMinSeq_ = 0;
        seq_ = 0;
    }
    running_ = true;
    paused_ = false;
    lastError_ = 0;
    try {
        thread_ = std::thread(
            [this, mode](std::unique_ptr<Output> o, std::unique_ptr<WaveWriter> w) {
                try {
                    run(std::move(o), std::move(w), mode);
                } catch (...) {
                    // Out of memory in the audio thread: end as a failed play.
                    lastError_ = VBMP3_ERR_DEVICE;
                    ended_ = true;
                    running_ = false;
                }
            },
            std::move(out), std::move(wav));
    } catch (...) {
        running_ = false;
        return fail(VBMP3_ERR_DEVICE);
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
    if (!source_ || !thread_.joinable() || !running_) return fail(VBMP3_ERR_NOT_OPEN);
    if (mode_ != RunMode::Play) return fail(VBMP3_ERR_NOT_OPEN);  // a WAVE being written stays whole
    const SourceInfo& si = source_->info();
    int64_t target = std::clamp<int64_t>(static_cast<int64_t>(std::max(sec, 0)) * si.rate, 0, si.frames);
    int64_t outNow = 0;
    trackNow(published(), &outNow);
    uint64_t seq = overridePosition(static_cast<double>(target), outNow);
    {
        std::lock_guard<std::mutex> lock2(cmdMu_);
        cmd_.seekTo = target;
        cmd_.seq = seq;
        ++cmd_.posted;
    }
    cmdCv_.notify_all();
    return 1;
}

double Engine::trackNow(const Published& p, int64_t* outNow) const {
    double track = p.track;
    int64_t out = p.outAudible;
    if (p.moving && source_) {
        double dt = std::max(0.0, Now() - p.stamp);
        int64_t adv = static_cast<int64_t>(dt * source_->info().rate);
        adv = std::min(adv, p.outWritten - p.outAudible);
        out += std::max<int64_t>(adv, 0);
        track = std::min(track + static_cast<double>(adv) * p.speed, std::max(p.trackWritten, p.track));
    }
    if (outNow) *outNow = out;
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
    pub_.seq = seq;
    pubMinSeq_ = seq;
    return seq;
}

int32_t Engine::state(int32_t* sec) {
    std::lock_guard<std::recursive_mutex> lock(api_);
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

std::string Engine::openPath() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    return path_;
}

int64_t Engine::audibleMs() {
    std::lock_guard<std::recursive_mutex> lock(api_);
    if (!source_) return -1;
    int rate = source_->info().rate;
    if (rate <= 0) return -1;
    double track = 0;
    if (thread_.joinable() && running_) track = trackNow(published(), nullptr);
    else if (ended_) track = endTrack_;
    return static_cast<int64_t>(track * 1000.0 / rate);
}

// ---------------- the audio thread ----------------

void Engine::run(std::unique_ptr<Output> out, std::unique_ptr<WaveWriter> wav, RunMode) {
    Source& src = *source_;
    const int rate = src.info().rate;
    const double total = static_cast<double>(src.info().frames);
    Shaper shaper;
    shaper.setup(rate);
    ShapeConfig shape;
    uint64_t shapeGen = 0;
    {
        std::lock_guard<std::mutex> lock(cmdMu_);
        shape = cmd_.shape;
        shapeGen = cmd_.shapeGen;
    }
    shaper.configure(shape);
    shaper.reset(0);

    Timeline timeline;
    int64_t outWritten = 0;
    timeline.reset(0, 0, shaper.speed());
    // Without a device nothing waits on small steps: decode in big ones.
    const long step = out ? kBlock : kFastBlock;
    std::vector<int16_t> pending;
    pending.reserve(2 * step * 8);
    size_t pendingPos = 0;
    std::vector<int16_t> block(2 * step);
    bool eof = false, flushed = false, paused = false, failed = false, writeFailed = false;
    bool draining = false;  // everything is written; waiting until it is heard
    double drainUntil = 0;
    double decodedTrack = 0;  // decode-only progress
    std::vector<int16_t> blend(2 * kBlend);
    long blendLen = 0, blendPos = 0;

    // A 32-bit output gets the source's own samples wherever the shaper
    // passes its input through, and the shaper's 16-bit output otherwise.
    // `wide` is `pending` as written there; `heldWide` holds the source's
    // samples of the newest frames the shaper holds back (the older ones it
    // holds are its own output, without a deeper form).
    const bool wideOut = out && out->format() == SampleFormat::S32;
    std::vector<int32_t> wide, heldWide, blockWide(wideOut ? 2 * step : 0);
    // After process() or flush() appended to pending: `pass` and `heldBefore`
    // as the shaper was before, `in` the frames it was given.
    auto widen = [&](bool pass, long heldBefore, const int32_t* in, long n) {
        wide.resize(pending.size());
        const size_t emitted = pending.size();
        size_t own = 0;  // samples with no deeper form
        if (pass) {
            own = std::min(emitted, static_cast<size_t>(std::max<long>(2 * heldBefore - static_cast<long>(heldWide.size()), 0)));
            heldWide.insert(heldWide.end(), in, in + 2 * n);
            std::copy_n(heldWide.begin(), emitted - own, wide.begin() + static_cast<long>(own));
            heldWide.erase(heldWide.begin(), heldWide.begin() + static_cast<long>(emitted - own));
        } else {
            own = emitted;
            heldWide.clear();
        }
        for (size_t i = 0; i < own; ++i) wide[i] = Widen(pending[i]);
    };

    auto audible = [&](int64_t* outAudible) {
        long d = out ? out->delayFrames() : 0;
        int64_t a = std::max<int64_t>(outWritten - d, 0);
        if (outAudible) *outAudible = a;
        return timeline.at(a);
    };
    uint64_t seenSeq = 0, seenPosted = 0;
    // Sleeps until the device has room for a period (which a command ends
    // at once) where the device can tell when that is; false where it
    // cannot, so that the write waits in the output instead.
    const long period = out ? std::clamp(out->periodFrames() > 0 ? out->periodFrames() : out->bufferFrames() / 4,
                                         1L, std::max(out->bufferFrames(), 1L))
                            : 0;
    auto sleepForRoom = [&]() {
        int ms = out->msUntilRoom(period);
        if (ms <= 0) return false;
        std::unique_lock<std::mutex> lock(cmdMu_);
        cmdCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cmd_.posted != seenPosted; });
        return true;
    };
    double lastPublish = 0;
    auto doPublish = [&](bool moving) {
        Published p;
        p.seq = seenSeq;
        p.outWritten = outWritten;
        p.stamp = Now();
        p.speed = shaper.speed();
        if (out) {
            p.track = std::min(audible(&p.outAudible), total);
            p.trackWritten = std::min(timeline.at(outWritten), total);
            timeline.prune(p.outAudible);
        } else {
            p.track = p.trackWritten = std::min(decodedTrack, total);
            p.outAudible = outWritten;
        }
        p.moving = moving && out != nullptr;
        publish(p);
        lastPublish = p.stamp;
    };
    auto restartAt = [&](double track) {
        int64_t f = std::clamp<int64_t>(static_cast<int64_t>(track), 0, static_cast<int64_t>(total));
        if (out) out->drop();
        src.seek(f);
        shaper.reset(f);
        pending.clear();
        wide.clear();
        heldWide.clear();
        pendingPos = 0;
        timeline.reset(outWritten, static_cast<double>(f), shaper.speed());
        eof = flushed = draining = false;
        decodedTrack = static_cast<double>(f);
        blendLen = blendPos = 0;
    };

    // Takes back what the device has queued beyond a short margin and renders
    // it again with the current settings, cross-fading from the old sound
    // into the new. False when the device cannot take frames back, and
    // while a WAVE file is written (it already has those frames).
    auto retake = [&]() {
        if (!out || paused || wav) return false;
        long queued = out->delayFrames();
        long want = queued - rate / 25;  // keep 40 ms: no underrun while refilling
        long back = want > 0 ? out->rewind(std::min<long>(want, static_cast<long>(outWritten))) : 0;
        if (back <= 0) return false;
        int64_t keepEnd = outWritten - back;
        blendLen = std::min(back, kBlend);
        if (!analyzer_.copy(keepEnd, blendLen, blend.data())) blendLen = 0;
        blendPos = 0;
        double at = timeline.at(keepEnd);
        outWritten = keepEnd;
        int64_t f = std::clamp<int64_t>(static_cast<int64_t>(at), 0, static_cast<int64_t>(total));
        src.seek(f);
        shaper.reset(f);
        pending.clear();
        wide.clear();
        heldWide.clear();
        pendingPos = 0;
        timeline.truncate(keepEnd);
        timeline.add(keepEnd, static_cast<double>(f), shaper.speed());
        eof = flushed = draining = false;
        decodedTrack = static_cast<double>(f);
        doPublish(true);
        return true;
    };

    while (true) {
        Commands c;
        {
            std::unique_lock<std::mutex> lock(cmdMu_);
            c = cmd_;
            cmd_.seekTo = -1;
            cmd_.reload = false;
        }
        if (c.quit) break;
        seenSeq = c.seq;
        seenPosted = c.posted;
        if (c.shapeGen != shapeGen) {
            shapeGen = c.shapeGen;
            double before = shaper.speed();
            shaper.configure(c.shape);
            // A new speed is heard at once where the device allows it (the
            // program does not reload after pitch changes).
            if (shaper.speed() != before && c.seekTo < 0 && !c.reload) retake();
        }
        if (c.seekTo >= 0) {
            restartAt(static_cast<double>(c.seekTo));
            if (!paused) doPublish(true);
        } else if (c.reload) {
            if (!retake() && (paused || !out) && !wav) restartAt(std::min(audible(nullptr), total));
            // A device that cannot take frames back plays the change after its buffer.
        }
        if (c.paused != paused && out) {
            if (c.paused) {
                if (out->canPause()) {
                    out->setPaused(true);
                } else if (wav) {
                    // The file has what is dropped: go on after it.
                    out->drop();
                } else {
                    double at = std::min(audible(nullptr), total);
                    restartAt(at);
                }
                paused = true;
                draining = false;  // the wait for the end starts again on resume
                doPublish(false);
            } else {
                out->setPaused(false);
                paused = false;
                doPublish(true);
            }
        }
        if (paused) {
            std::unique_lock<std::mutex> lock(cmdMu_);
            cmdCv_.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }

        if (pendingPos < pending.size()) {
            long frames = static_cast<long>((pending.size() - pendingPos) / 2);
            long n = frames;
            if (out) {
                auto give = [&](int timeoutMs) {
                    return wideOut ? out->writeSome(wide.data() + pendingPos, frames, timeoutMs)
                                   : out->writeSome(pending.data() + pendingPos, frames, timeoutMs);
                };
                n = give(0);
                if (n == 0) {
                    doPublish(true);  // the device is full: where the writing got to
                    if (sleepForRoom()) continue;
                    n = give(kWaitMs);
                }
                if (n < 0) {
                    failed = true;
                    break;
                }
            }
            if (n > 0) {
                if (wav && !wav->write(pending.data() + pendingPos, n)) {
                    // A failed write (a full disk) ends the conversion as an
                    // error; at the size limit the file simply ends there.
                    writeFailed = wav->failed();
                    break;
                }
                if (out) analyzer_.push(pending.data() + pendingPos, n, outWritten);
                outWritten += n;
                pendingPos += static_cast<size_t>(2 * n);
            }
            // While the output takes everything at once (decoding ahead, a
            // null device), a few hundred times a second is enough.
            if (n <= 0 || Now() - lastPublish >= kPublishGapS) doPublish(true);
            continue;
        }
        pending.clear();
        wide.clear();
        pendingPos = 0;
        const bool pass = shaper.passing();
        const long heldBefore = shaper.held();
        if (!eof) {
            long n = wideOut ? src.readWide(blockWide.data(), step) : src.read(block.data(), step);
            if (n <= 0) {
                eof = true;
                continue;
            }
            for (long i = 0; wideOut && i < 2 * n; ++i) block[i] = static_cast<int16_t>(blockWide[i] >> 16);
            decodedTrack += n;
            shaper.process(block.data(), n, pending);
            if (wideOut) widen(pass, heldBefore, blockWide.data(), n);
            for (size_t i = 0; i < pending.size() / 2 && blendPos < blendLen; ++i, ++blendPos) {
                float t = static_cast<float>(blendPos + 1) / static_cast<float>(blendLen + 1);
                for (int ch = 0; ch < 2; ++ch) {
                    float v = blend[2 * blendPos + ch] * (1 - t) + pending[2 * i + ch] * t;
                    pending[2 * i + ch] = static_cast<int16_t>(std::lrint(v));
                    if (wideOut) wide[2 * i + ch] = Widen(pending[2 * i + ch]);
                }
            }
        } else if (!flushed) {
            shaper.flush(pending);
            if (wideOut) widen(pass, heldBefore, nullptr, 0);
            flushed = true;
        } else {
            // Everything is written: wait until it has been heard, in short
            // slices so that commands are still taken.
            if (!out) break;
            if (!draining) {
                draining = true;
                drainUntil = Now() + static_cast<double>(out->delayFrames()) / rate + kDrainMarginS;
            }
            doPublish(true);
            const bool drained = out->drain(kWaitMs);
            // A device lost while the end plays out: an error, not the end.
            if (out->failed()) failed = true;
            if (drained || failed || Now() >= drainUntil) break;
            continue;
        }
        timeline.add(outWritten + static_cast<int64_t>(pending.size() / 2), shaper.trackEnd(), shaper.speed());
    }

    bool quit;
    {
        std::lock_guard<std::mutex> lock(cmdMu_);
        quit = cmd_.quit;
    }
    // A stopped conversion still leaves the shorter file; a failed one none.
    if (wav && !wav->finish()) writeFailed = true;
    if (out) out->close();
    if (writeFailed) lastError_ = VBMP3_ERR_WRITE;
    if (!quit) {
        // Finished by itself: at the end, or the device or the file failed.
        endTrack_ = failed ? std::min(audible(nullptr), total) : std::min(decodedTrack, total);
        if (failed) lastError_ = VBMP3_ERR_DEVICE;
        ended_ = true;
        running_ = false;
    }
}

}  // namespace vbmp3::engine

namespace vbmp3::internal {
std::string OpenPath() { return engine::Engine::instance().openPath(); }
int64_t AudibleMs() { return engine::Engine::instance().audibleMs(); }
}  // namespace vbmp3::internal
