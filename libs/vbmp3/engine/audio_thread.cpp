// The engine's audio thread: decode, shape, write to the output, account
// for what is heard, and join the queued file at the end of the current one.
#include <output.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

#include "engine.h"
#include "log.h"
#include "wave_writer.h"

namespace vbmp3::engine {

using quorvex::audio::OpenResult;
using quorvex::audio::Output;
using quorvex::audio::SampleFormat;

namespace {

constexpr long kBlock = 1152;             // frames decoded per step
constexpr long kFastBlock = 32 * kBlock;  // per step when only a file is written
constexpr int kWaitMs = 20;               // longest wait in the output before commands are looked at
constexpr long kBlend = 256;              // cross-fade after a reload
constexpr double kPublishGapS = 0.004;    // between publishes while writing runs on
// The end of a track waits for what is queued to be heard, for at most the
// queue's length plus this (a sound server may never report an empty queue).
constexpr double kDrainMarginS = 0.15;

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
    // Track frames move by `by` (the joined file's start becomes 0).
    void shift(double by) {
        for (Mark& m : marks) m.trackEnd += by;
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
    // The first output frame at which the track reaches `track`; INT64_MAX
    // when nothing written reaches it yet.
    int64_t outAt(double track) const {
        for (size_t i = 0; i < marks.size(); ++i) {
            const Mark& m = marks[i];
            if (m.trackEnd >= track) {
                double o = static_cast<double>(m.outEnd) - (m.trackEnd - track) / std::max(m.speed, 1e-9);
                if (i > 0) o = std::max(o, static_cast<double>(marks[i - 1].outEnd));
                return static_cast<int64_t>(std::ceil(o - 1e-6));
            }
        }
        return INT64_MAX;
    }
};

}  // namespace

void Engine::run(std::unique_ptr<Output> out, std::unique_ptr<WaveWriter> wav, std::shared_ptr<Source> first,
                 uint64_t firstGen) {
    // The file being decoded. Once a queued file is joined, `before` is the
    // one still heard until the listener reaches the join.
    std::shared_ptr<Source> src = std::move(first);
    uint64_t srcGen = firstGen;
    int rate = src->info().rate;
    double total = static_cast<double>(src->info().frames);
    bool deep = src->info().bits > 16;  // the sample class the output was opened for
    std::shared_ptr<Source> before;
    uint64_t beforeGen = 0;
    double beforeTotal = 0;
    uint64_t pendingGen = 0;  // joined, written, not yet heard
    double joinAt = 0;        // its first frame in the timeline's track frames
    uint64_t heardGen = srcGen;
    int32_t joins = 0;
    // A queued file of another rate or sample class: played after the
    // current one has been heard, on a reopened output.
    std::shared_ptr<Source> handoff;
    uint64_t handoffGen = 0;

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

    auto periodOf = [&] {
        return out ? std::clamp(out->periodFrames() > 0 ? out->periodFrames() : out->bufferFrames() / 4, 1L,
                                std::max(out->bufferFrames(), 1L))
                   : 0L;
    };
    long period = periodOf();
    // Without a device nothing waits on small steps: decode in big ones. With
    // one, a step is a period (at least a block), so that each time the device
    // asks for a period it takes one write.
    const long step = out ? std::max(period, kBlock) : kFastBlock;
    Timeline timeline;
    int64_t outWritten = 0;
    timeline.reset(0, 0, shaper.speed());
    std::vector<int16_t> pending;
    pending.reserve(2 * step * 8);
    size_t pendingPos = 0;
    std::vector<int16_t> block(2 * step);
    bool eof = false, flushed = false, paused = false, failed = false, writeFailed = false;
    bool draining = false;  // everything is written; waiting until it is heard
    double drainUntil = 0;
    double decodedTrack = 0;  // frames decoded, in the timeline's track frames
    std::vector<int16_t> blend(2 * kBlend);
    long blendLen = 0, blendPos = 0;

    // A 32-bit output gets the source's own samples wherever the shaper
    // passes its input through, and the shaper's 16-bit output otherwise.
    // `wide` is `pending` as written there; `heldWide` holds the source's
    // samples of the newest frames the shaper holds back (the older ones it
    // holds are its own output, without a deeper form).
    bool wideOut = out && out->format() == SampleFormat::S32;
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

    // The listener has reached the joined file: its frames count from 0.
    auto heardJoin = [&]() {
        timeline.shift(-joinAt);
        shaper.shiftTrack(-joinAt);
        decodedTrack -= joinAt;
        heardGen = pendingGen;
        pendingGen = 0;
        before.reset();
        ++joins;
    };
    // Track frame of the file heard now (heardGen).
    // Forgets the rendered frames not yet written (a seek, a take-back, a new file).
    auto dropPending = [&] {
        pending.clear();
        wide.clear();
        heldWide.clear();
        pendingPos = 0;
    };
    auto audible = [&](int64_t* outAudible) {
        long d = out ? out->delayFrames() : 0;
        int64_t a = std::max<int64_t>(outWritten - d, 0);
        if (outAudible) *outAudible = a;
        double t = timeline.at(a);
        if (pendingGen && t >= joinAt) {
            const double j = joinAt;
            heardJoin();
            t -= j;
        }
        return t;
    };
    auto heardTotal = [&] { return pendingGen ? beforeTotal : total; };
    uint64_t seenSeq = 0, seenPosted = 0;
    // Sleeps until the device has room for a period (which a command ends
    // at once) where the device can tell when that is; false where it
    // cannot, so that the write waits in the output instead.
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
        p.rate = rate;
        if (out) {
            p.track = std::min(audible(&p.outAudible), heardTotal());
            const double w = timeline.at(outWritten);
            if (pendingGen) {
                p.trackWritten = std::min(w, beforeTotal);
                p.pendingWritten = std::max(0.0, w - joinAt);
                p.joinOut = w >= joinAt ? timeline.outAt(joinAt) : INT64_MAX;
            } else {
                p.trackWritten = std::min(w, total);
            }
            timeline.prune(p.outAudible);
        } else {
            p.track = p.trackWritten = std::min(decodedTrack, total);
            p.outAudible = outWritten;
        }
        p.gen = heardGen;
        p.pendingGen = pendingGen;
        p.aheadGen = pendingGen ? pendingGen : handoffGen;
        p.joins = joins;
        p.moving = moving && out != nullptr;
        publish(p);
        lastPublish = p.stamp;
    };
    // The queued file, taken at the end of the decoded one; nothing when
    // none is queued (then later queues are refused: the track ends).
    auto takeQueued = [&](uint64_t* gen) -> std::shared_ptr<Source> {
        std::lock_guard<std::mutex> lock(cmdMu_);
        if (cmd_.next && cmd_.nextGen != cmd_.takenGen && !pendingGen && !wav && out) {
            cmd_.takenGen = cmd_.nextGen;
            *gen = cmd_.nextGen;
            return cmd_.next;
        }
        cmd_.closed = true;
        return nullptr;
    };
    // A queued file that does not decode is dropped; the track ends.
    auto dropQueued = [&](uint64_t gen) {
        std::lock_guard<std::mutex> lock(cmdMu_);
        if (cmd_.nextGen == gen) {
            cmd_.next.reset();
            cmd_.nextGen = 0;
        }
        cmd_.closed = true;
    };
    // Takes the queued file at the end of the current one. Same rate and
    // sample class (and not `reopening`): its frames follow in the same
    // stream (returned: those of its first block, read into `block` /
    // `blockWide`). Otherwise it waits in `handoff` for the output to reopen
    // (0 returned).
    auto joinQueued = [&](bool reopening) -> long {
        uint64_t gen = 0;
        std::shared_ptr<Source> next = takeQueued(&gen);
        if (!next) return 0;
        const SourceInfo& ni = next->info();
        if (!next->seek(0)) {
            dropQueued(gen);
            return 0;
        }
        const long n = wideOut ? next->readWide(blockWide.data(), step) : next->read(block.data(), step);
        if (n <= 0) {
            dropQueued(gen);
            return 0;
        }
        // A new device choice: the next file starts on the new device.
        if (reopening || ni.rate != rate || (ni.bits > 16) != deep || quorvex::audio::ChoiceChanged(*out)) {
            if (!next->seek(0)) {
                dropQueued(gen);
                return 0;
            }
            handoff = std::move(next);
            handoffGen = gen;
            return 0;
        }
        before = std::move(src);
        beforeGen = srcGen;
        beforeTotal = total;
        pendingGen = gen;
        joinAt = decodedTrack;
        src = std::move(next);
        srcGen = gen;
        total = static_cast<double>(ni.frames);
        return n;
    };
    auto restartAt = [&](double track, uint64_t gen) {
        if (pendingGen) {
            if (gen == beforeGen) {
                // Back into the file still heard: the joined one is taken back
                // (and may be taken again at the end when it is still queued).
                src = std::move(before);
                srcGen = beforeGen;
                total = beforeTotal;
                std::lock_guard<std::mutex> lock(cmdMu_);
                if (cmd_.nextGen == pendingGen) cmd_.takenGen = 0;
            } else {
                ++joins;  // the joined file, which the caller already counts as heard
            }
            before.reset();
            pendingGen = 0;
        }
        heardGen = srcGen;
        handoff.reset();
        handoffGen = 0;
        {
            std::lock_guard<std::mutex> lock(cmdMu_);
            cmd_.closed = false;
        }
        int64_t f = std::clamp<int64_t>(static_cast<int64_t>(track), 0, static_cast<int64_t>(total));
        if (out) out->drop();
        src->seek(f);
        shaper.reset(f);
        dropPending();
        timeline.reset(outWritten, static_cast<double>(f), shaper.speed());
        eof = flushed = draining = false;
        decodedTrack = static_cast<double>(f);
        blendLen = blendPos = 0;
    };
    // The output reopened for the handed-off file, once the current one has
    // been heard to its end. False when the device fails.
    auto reopen = [&]() {
        const SourceInfo& ni = handoff->info();
        out->close();
        OpenResult r = OpenResult::Failed;
        out = quorvex::audio::OpenOutput(ni.rate, 2, kBufferMs, &r, nullptr,
                                         ni.bits > 16 ? SampleFormat::S32 : SampleFormat::S16);
        if (!out) return false;
        src = std::move(handoff);
        srcGen = handoffGen;
        handoffGen = 0;
        rate = ni.rate;
        total = static_cast<double>(ni.frames);
        deep = ni.bits > 16;
        wideOut = out->format() == SampleFormat::S32;
        blockWide.assign(wideOut ? 2 * step : 0, 0);
        period = periodOf();
        shaper.setup(rate);
        shaper.configure(shape);
        shaper.reset(0);
        timeline.reset(outWritten, 0, shaper.speed());
        heardGen = srcGen;
        ++joins;
        dropPending();
        eof = flushed = draining = false;
        decodedTrack = 0;
        blendLen = blendPos = 0;
        {
            std::lock_guard<std::mutex> lock(cmdMu_);
            cmd_.closed = false;
        }
        doPublish(true);
        return true;
    };
    // A change of the queue while its file is already taken: back to the
    // file heard now, so that the change acts at its end.
    auto unjoin = [&]() {
        if (pendingGen) {
            const double t = audible(nullptr);
            if (pendingGen) {
                restartAt(std::min(t, beforeTotal), beforeGen);
                return;
            }
        } else if (handoff) {
            // The current file is written to its end: the new queue (if any)
            // waits for the reopen in its place.
            handoff.reset();
            handoffGen = 0;
            joinQueued(true);
            return;
        }
        // The joined file is heard already: it stays, the new queue goes.
        std::lock_guard<std::mutex> lock(cmdMu_);
        cmd_.next.reset();
        cmd_.nextGen = 0;
    };

    // Takes back what the device has queued beyond a short margin and renders
    // it again with the current settings, cross-fading from the old sound
    // into the new. False when the device cannot take frames back, while a
    // WAVE file is written (it already has those frames), and across a join.
    auto retake = [&]() {
        if (!out || paused || wav || pendingGen || handoff) return false;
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
        src->seek(f);
        shaper.reset(f);
        dropPending();
        timeline.truncate(keepEnd);
        timeline.add(keepEnd, static_cast<double>(f), shaper.speed());
        eof = flushed = draining = false;
        {
            std::lock_guard<std::mutex> lock(cmdMu_);
            cmd_.closed = false;
        }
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
            cmd_.unjoin = false;
        }
        if (c.quit) break;
        seenSeq = c.seq;
        seenPosted = c.posted;
        if (c.shapeGen != shapeGen) {
            shapeGen = c.shapeGen;
            shape = c.shape;
            double speedBefore = shaper.speed();
            shaper.configure(c.shape);
            // A new speed is heard at once where the device allows it (the
            // program does not reload after pitch changes).
            if (shaper.speed() != speedBefore && c.seekTo < 0 && !c.reload) retake();
        }
        if (c.seekTo >= 0) {
            restartAt(static_cast<double>(c.seekTo), c.seekGen);
            if (!paused) doPublish(true);
        } else if (c.unjoin) {
            unjoin();
            doPublish(!paused);
        } else if (c.reload) {
            if (!retake() && (paused || !out) && !wav) restartAt(std::min(audible(nullptr), heardTotal()), heardGen);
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
                    double at = std::min(audible(nullptr), heardTotal());
                    restartAt(at, heardGen);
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
            cmdCv_.wait_for(lock, std::chrono::seconds(1), [&] { return cmd_.posted != seenPosted; });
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
        // ReplayGain of the file being decoded; a WAVE file gets none.
        if (!wav) shaper.setGain(src->playGain.load(std::memory_order_relaxed));
        const bool pass = shaper.passing();
        const long heldBefore = shaper.held();
        if (!eof) {
            long n = wideOut ? src->readWide(blockWide.data(), step) : src->read(block.data(), step);
            if (n <= 0) n = joinQueued(false);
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
            if (out->failed()) {
                failed = true;
                break;
            }
            if (drained || Now() >= drainUntil) {
                if (pendingGen) heardJoin();
                if (!handoff) break;
                if (!reopen()) {
                    failed = true;
                    break;
                }
            }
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
    if (writeFailed)
        QLOG_ERROR("vbmp3", "decode %s: the WAVE file could not be written", path_.c_str());
    if (writeFailed) lastError_ = VBMP3_ERR_WRITE;
    if (!quit) {
        // Finished by itself: at the end, or the device or the file failed.
        if (!failed && pendingGen) heardJoin();
        endTrack_ = failed ? std::min(audible(nullptr), heardTotal()) : std::min(decodedTrack, total);
        doPublish(false);
        if (failed) QLOG_ERROR("vbmp3", "play %s: the sound output failed", path_.c_str());
        if (failed) lastError_ = VBMP3_ERR_DEVICE;
        if (out) out->close();
        ended_ = true;
        running_ = false;
    } else if (out) {
        out->close();
    }
}

}  // namespace vbmp3::engine
