#include "midi_source.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "mci.h"
#include "soundfont.h"

namespace quorvex::mci {

namespace {
// us * rate / 1e6 without the product: a tempo map reaches 2^56 us.
int64_t usToFrame(int64_t us) {
    return us / 1000000 * MidiSource::kRate + us % 1000000 * MidiSource::kRate / 1000000;
}
}  // namespace

MidiSource::~MidiSource() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

int MidiSource::create(const std::string& path, std::unique_ptr<Source>& out) {
    return create(path, findSoundfont(), out);
}

int MidiSource::create(const std::string& path, const std::string& soundfont,
                       std::unique_ptr<Source>& out) {
    std::unique_ptr<MidiSource> s(new MidiSource);
    if (!s->seq_.load(path)) return MCI_ERR_INVALID_FILE;
    if (soundfont.empty()) return MCI_ERR_CANNOT_LOAD_DRIVER;
    s->settings_ = new_fluid_settings();
    if (!s->settings_) return MCI_ERR_OUT_OF_MEMORY;
    fluid_settings_setnum(s->settings_, "synth.sample-rate", kRate);
    fluid_settings_setint(s->settings_, "synth.threadsafe-api", 0);
    fluid_settings_setnum(s->settings_, "synth.gain", kGain);
    s->synth_ = new_fluid_synth(s->settings_);
    if (!s->synth_) return MCI_ERR_OUT_OF_MEMORY;
    if (fluid_synth_sfload(s->synth_, soundfont.c_str(), 1) == FLUID_FAILED)
        return MCI_ERR_CANNOT_LOAD_DRIVER;

    s->eventFrame_.reserve(s->seq_.events().size());
    for (const MidiEvent& e : s->seq_.events())
        s->eventFrame_.push_back(usToFrame(s->seq_.tickToUs(e.tick)));
    s->endFrame_ = usToFrame(s->seq_.lengthUs());
    out = std::move(s);
    return MCI_OK;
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
