#include "midi_source.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "log.h"
#include "mci.h"
#include "soundfont.h"

namespace quorvex::mci {

namespace {
// us * rate / 1e6 without the product: a tempo map reaches 2^56 us.
int64_t usToFrame(int64_t us) {
    return us / 1000000 * MidiSource::kRate + us % 1000000 * MidiSource::kRate / 1000000;
}
}  // namespace

// ---- the loaded soundfont, kept between opens ----
//
// Loading the General MIDI soundfont takes tens of milliseconds, too long
// for the thread that opens a file. The loaded soundfont is kept in a synth
// that never plays; each open makes a fresh synth (under a millisecond) and
// lends it that soundfont, so every file sounds as from a fresh load. The
// first MIDI file opened loads it in the background and its first read waits. One file at a
// time borrows it; a second file open at once loads its own.

namespace {

struct FontId {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FontId& o) const {
        return path == o.path && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
};

bool IdOf(const std::string& path, FontId* id) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    *id = {path, st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    return true;
}

// FluidSynth's messages through our log: errors as errors, warnings as
// warnings, the rest at debug level.
thread_local bool t_quiet = false;

void SayFluid(int level, const char* message, void*) {
    if (level == FLUID_PANIC || level == FLUID_ERR)
        QLOG_ERROR("mci", "fluidsynth: %s", message);
    else if (level == FLUID_WARN && !t_quiet)
        QLOG_WARN("mci", "fluidsynth: %s", message);
    else
        QLOG_DEBUG("mci", "fluidsynth: %s", message);
}

void RouteFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, SayFluid, nullptr);
    });
}

// A synth as MidiSource plays through; an mci result number.
int NewSynth(fluid_settings_t** settings, fluid_synth_t** synth) {
    RouteFluidLog();
    *settings = new_fluid_settings();
    if (!*settings) return MCI_ERR_OUT_OF_MEMORY;
    fluid_settings_setnum(*settings, "synth.sample-rate", MidiSource::kRate);
    fluid_settings_setint(*settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(*settings, "synth.gain", MidiSource::kGain);
    *synth = new_fluid_synth(*settings);
    if (!*synth) {
        delete_fluid_settings(*settings);
        *settings = nullptr;
        return MCI_ERR_OUT_OF_MEMORY;
    }
    return MCI_OK;
}

}  // namespace

// A soundfont loaded into a synth of its own that never plays.
struct MidiSource::LoadedFont {
    FontId id;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* holder = nullptr;
    fluid_sfont_t* sfont = nullptr;
    bool lent = false;  // under the cache's lock
    ~LoadedFont() {
        if (holder) delete_fluid_synth(holder);
        if (settings) delete_fluid_settings(settings);
    }
    static std::shared_ptr<LoadedFont> load(const FontId& id, int* result) {
        RouteFluidLog();
        auto f = std::make_shared<LoadedFont>();
        f->id = id;
        // The holder never plays: the fewest voices, no effects.
        f->settings = new_fluid_settings();
        if (f->settings) {
            fluid_settings_setint(f->settings, "synth.polyphony", 1);
            fluid_settings_setint(f->settings, "synth.reverb.active", 0);
            fluid_settings_setint(f->settings, "synth.chorus.active", 0);
            f->holder = new_fluid_synth(f->settings);
        }
        if (!f->holder) {
            *result = MCI_ERR_OUT_OF_MEMORY;
            return nullptr;
        }
        const int sf = fluid_synth_sfload(f->holder, id.path.c_str(), 0);
        f->sfont = sf == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(f->holder, sf);
        if (!f->sfont) {
            QLOG_ERROR("mci", "soundfont %s: FluidSynth cannot load it", id.path.c_str());
            *result = MCI_ERR_CANNOT_LOAD_DRIVER;
            return nullptr;
        }
        return f;
    }
};

namespace {

class FontCache {
  public:
    using Font = std::shared_ptr<MidiSource::LoadedFont>;
    ~FontCache() {
        if (loader_.joinable()) loader_.join();
    }
    // The kept soundfont, lent, when it is this one and not lent already;
    // else a newly loaded one, lent and kept when nothing is lent. Waits for
    // a background load still running. Null with *result set on failure.
    Font borrow(const FontId& id, int* result) {
        *result = MCI_OK;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (loaderPid_ != getpid()) loading_ = false;  // a forked child has no loader
            cv_.wait(lock, [this] { return !loading_; });
            if (font_ && font_->id == id && !font_->lent) {
                font_->lent = true;
                return font_;
            }
        }
        Font f = MidiSource::LoadedFont::load(id, result);
        if (!f) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!font_ || !font_->lent) {
            f->lent = true;
            font_ = f;
        }
        return f;
    }
    void giveBack(const Font& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        f->lent = false;
    }
    // Once per process: loads this soundfont in the background unless it is kept or loading
    // already; true when borrow() will not wait for a load of its own.
    bool prepare(const FontId& id) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (loaderPid_ != getpid()) loading_ = false;
        if (font_ && font_->id == id) return !font_->lent;
        if (loading_) return loadingId_ == id;
        if (prepared_) return false;
        prepared_ = true;
        loading_ = true;
        loadingId_ = id;
        loaderPid_ = getpid();
        try {
            loader_ = std::thread([this, id] {
                int result = MCI_OK;
                Font f = MidiSource::LoadedFont::load(id, &result);
                std::lock_guard<std::mutex> lock(mutex_);
                if (f && !font_) font_ = f;
                loading_ = false;
                cv_.notify_all();
            });
        } catch (const std::system_error&) {
            loading_ = false;  // no thread: the first open loads it
            return false;
        }
        return true;
    }
    // True when borrow() would lend the kept soundfont at once.
    bool ready(const FontId& id) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (loaderPid_ != getpid()) loading_ = false;
        return !loading_ && font_ && font_->id == id && !font_->lent;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread loader_;
    bool prepared_ = false, loading_ = false;
    FontId loadingId_;
    pid_t loaderPid_ = 0;
    Font font_;
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

}  // namespace

namespace {

// Taking the lent soundfont back leaves the closing synth's channels without
// presets, which FluidSynth reports as warnings: those stay quiet.
void TakeBack(fluid_synth_t* synth, fluid_sfont_t* sfont) {
    RouteFluidLog();
    t_quiet = true;
    fluid_synth_remove_sfont(synth, sfont);
    t_quiet = false;
}

}  // namespace

MidiSource::~MidiSource() {
    if (synth_ && font_) TakeBack(synth_, font_->sfont);  // it stays with its holder
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    if (font_) Cache().giveBack(font_);
}

int MidiSource::create(const std::string& path, std::unique_ptr<Source>& out) {
    // The soundfont's first load (tens of ms) runs in the background while
    // the caller goes on; the first read waits for it. Opened again, the
    // kept one is lent at once.
    const std::string font = findSoundfont();
    FontId id;
    if (font.empty() || !IdOf(font, &id) || Cache().ready(id) || !Cache().prepare(id))
        return create(path, font, out);
    std::unique_ptr<MidiSource> s(new MidiSource);
    if (!s->seq_.load(path)) {
        QLOG_ERROR("mci", "%s: not a MIDI file we read", path.c_str());
        return MCI_ERR_INVALID_FILE;
    }
    s->fontPath_ = font;
    s->timeEvents();
    out = std::move(s);
    return MCI_OK;
}

int MidiSource::makeSynth() {
    FontId id;
    if (!IdOf(fontPath_, &id)) {
        QLOG_ERROR("mci", "soundfont %s: %s", fontPath_.c_str(), std::strerror(errno));
        return MCI_ERR_CANNOT_LOAD_DRIVER;
    }
    int r = MCI_OK;
    font_ = Cache().borrow(id, &r);
    if (!font_) return r;
    if ((r = NewSynth(&settings_, &synth_))) return r;
    if (fluid_synth_add_sfont(synth_, font_->sfont) == FLUID_FAILED) {
        QLOG_ERROR("mci", "soundfont %s: FluidSynth refused it", fontPath_.c_str());
        return MCI_ERR_CANNOT_LOAD_DRIVER;
    }
    fluid_synth_program_reset(synth_);
    return MCI_OK;
}

int MidiSource::ensureSynth() {
    if (synth_) return MCI_OK;
    if (const int r = makeSynth()) return r;
    seekFrame(frame_);
    return MCI_OK;
}

int MidiSource::create(const std::string& path, const std::string& soundfont,
                       std::unique_ptr<Source>& out) {
    std::unique_ptr<MidiSource> s(new MidiSource);
    if (!s->seq_.load(path)) {
        QLOG_ERROR("mci", "%s: not a MIDI file we read", path.c_str());
        return MCI_ERR_INVALID_FILE;
    }
    if (soundfont.empty()) {
        QLOG_ERROR(
            "mci",
            "no General MIDI soundfont (.sf2 in the program folder, or Debian's default-GM.sf2)");
        return MCI_ERR_CANNOT_LOAD_DRIVER;
    }
    s->fontPath_ = soundfont;
    if (const int r = s->makeSynth()) return r;
    s->timeEvents();
    out = std::move(s);
    return MCI_OK;
}

void MidiSource::timeEvents() {
    eventFrame_.reserve(seq_.events().size());
    for (const MidiEvent& e : seq_.events()) eventFrame_.push_back(usToFrame(seq_.tickToUs(e.tick)));
    endFrame_ = usToFrame(seq_.lengthUs());
}

void MidiSource::send(const MidiEvent& e) {
    const int ch = e.status & 0x0f;
    switch (e.status & 0xf0) {
        case 0x80:
            fluid_synth_noteoff(synth_, ch, e.data1);
            break;
        case 0x90:
            if (e.data2 == 0)
                fluid_synth_noteoff(synth_, ch, e.data1);
            else
                fluid_synth_noteon(synth_, ch, e.data1, e.data2);
            break;
        case 0xa0:
            fluid_synth_key_pressure(synth_, ch, e.data1, e.data2);
            break;
        case 0xb0:
            fluid_synth_cc(synth_, ch, e.data1, e.data2);
            break;
        case 0xc0:
            fluid_synth_program_change(synth_, ch, e.data1);
            break;
        case 0xd0:
            fluid_synth_channel_pressure(synth_, ch, e.data1);
            break;
        case 0xe0:
            fluid_synth_pitch_bend(synth_, ch, e.data1 | e.data2 << 7);
            break;
        case 0xf0: {
            const auto& msg = seq_.sysex()[e.sysex];
            if (!msg.empty())
                fluid_synth_sysex(synth_, reinterpret_cast<const char*>(msg.data()),
                                  int(msg.size()), nullptr, nullptr, nullptr, 0);
            break;
        }
        default:
            break;
    }
}

int64_t MidiSource::seekFrame(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, endFrame_);
    if (!synth_) {
        // Replayed from here once the synth is made.
        frame_ = frame;
        limiterGain_ = 1.0f;
        return frame;
    }
    // Start from a reset synth and replay what sets the channels up (programs,
    // controllers, bends, sysex) without the notes.
    fluid_synth_system_reset(synth_);
    const auto& events = seq_.events();
    next_ = 0;
    while (next_ < events.size() && eventFrame_[next_] < frame) {
        const uint8_t kind = events[next_].status & 0xf0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xa0) send(events[next_]);
        ++next_;
    }
    frame_ = frame;
    limiterGain_ = 1.0f;
    return frame;
}

// A peak limiter: instant attack, so nothing exceeds the ceiling; the gain
// recovers with an 80 ms time constant.
void MidiSource::limit(const float* in, int frames, int16_t* out) {
    constexpr float kCeiling = 0.966f;  // -0.3 dBFS
    static const float kRelease = float(1.0 - std::exp(-1.0 / (0.080 * kRate)));
    for (int i = 0; i < frames; ++i) {
        const float l = in[2 * i], r = in[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        limiterGain_ += (1.0f - limiterGain_) * kRelease;
        if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
        for (int c = 0; c < 2; ++c) {
            const float v = std::clamp(in[2 * i + c] * limiterGain_, -1.0f, 1.0f);
            out[2 * i + c] = int16_t(std::lrint(v * 32767.0f));
        }
    }
}

long MidiSource::read(int16_t* out, long maxFrames) {
    if (!synth_ && ensureSynth() != MCI_OK) return -1;
    const auto& events = seq_.events();
    long done = 0;
    while (done < maxFrames && frame_ < endFrame_) {
        while (next_ < events.size() && eventFrame_[next_] <= frame_) send(events[next_++]);
        int64_t until = std::min<int64_t>(endFrame_, frame_ + (maxFrames - done));
        if (next_ < events.size()) until = std::min(until, eventFrame_[next_]);
        const int n = int(until - frame_);
        if (n > 0) {
            mix_.resize(2 * size_t(n));
            if (fluid_synth_write_float(synth_, n, mix_.data(), 0, 2, mix_.data(), 1, 2) != FLUID_OK)
                return -1;
            limit(mix_.data(), n, out + 2 * done);
        }
        done += n;
        frame_ += n;
    }
    return done;
}

}  // namespace quorvex::mci
