#include "sound/volume.h"

#include <algorithm>

#include "player/number_format.h"
#include "player/player_state.h"
#include "settings/option_controls.h"
#include "sound/log.h"

namespace quorvex::sound {

using platform::Mixer;
using platform::MixerControl;
using platform::MixerLine;

bool GetVolumeControl(Mixer& mixer, MixerControl* control, MixerLine line) {
    MixerControl found;
    if (!mixer.GetControl(line, &found)) return false;
    *control = found;
    return true;
}

bool ReadMixerValue(Mixer& mixer, const MixerControl& control, uint32_t* value) {
    uint32_t v = 0;
    if (!mixer.ReadValue(control, &v)) return false;
    *value = v;
    return true;
}

bool WriteMixerValue(Mixer& mixer, const MixerControl& control, uint32_t value) {
    return mixer.WriteValue(control, value);
}

namespace {
int64_t Range(const MixerControl& c) { return int64_t{c.maximum} - c.minimum; }
}  // namespace

int PercentOfRaw(uint32_t raw, const MixerControl& control) {
    const int64_t range = Range(control);
    if (range <= 0) return 0;
    const int64_t p = RoundHalfEven(static_cast<double>(raw) / range * 100.0);
    return static_cast<int>(std::clamp<int64_t>(p, 0, 100));
}

uint32_t RawOfPercent(int percent, const MixerControl& control) {
    const int64_t range = std::max<int64_t>(Range(control), 0);
    return static_cast<uint32_t>(
        RoundHalfEven(static_cast<double>(range) * std::clamp(percent, 0, 100) / 100.0));
}

BarFill BarOfPercent(int percent, int h) {
    if (h <= 0) return {0, 0};
    const int rows = static_cast<int>(
        RoundHalfEven(h * static_cast<double>(std::clamp(percent, 0, 100)) / 100.0));
    return {h - rows, rows};
}

BarFill BarOfDrag(int y, int h) {
    if (h <= 0) return {0, 0};
    const int top = std::clamp(y, 0, h);
    return {top, h - top};
}

int PercentOfDrag(int y, int h) {
    if (h <= 0) return 0;
    const int top = std::clamp(y, 0, h);
    return static_cast<int>(RoundHalfEven((1.0 - static_cast<double>(top) / h) * 100.0));
}

VolumeControl::VolumeControl(Mixer& mixer, player::SharedState& shared,
                             const settings::OptionGroup& volOption)
    : mixer_(mixer), shared_(shared), volOption_(volOption) {}

VolumeControl::~VolumeControl() { mixer_.onOutsideChange = nullptr; }

bool VolumeControl::SetUp() {
    const bool opened = mixer_.Open();
    if (opened) shared_.MixerHandle = 1;
    uint32_t raw = 0;
    live_ = opened && GetVolumeControl(mixer_, &master_, MixerLine::Master) &&
            ReadMixerValue(mixer_, master_, &raw) && Range(master_) > 0;
    if (!live_) {
        if (opened) qCWarning(lcSound, "the mixer has no master volume to read: volume bar off");
        return false;
    }
    shared_.VolumePercent = static_cast<int16_t>(PercentOfRaw(raw, master_));
    const MixerLine lines[3] = {MixerLine::Wave, MixerLine::Cd, MixerLine::Synth};
    for (int i = 0; i < 3; ++i) {
        if (!GetVolumeControl(mixer_, &sources_[i], lines[i])) sources_[i] = MixerControl{};
    }
    mixer_.onOutsideChange = [this] { OutsideChange(); };
    return true;
}

void VolumeControl::Close() {
    mixer_.onOutsideChange = nullptr;
    mixer_.Close();
    shared_.MixerHandle = 0;
    live_ = false;
}

BarFill VolumeControl::Drag(int y, int h) {
    const BarFill fill = BarOfDrag(y, h);
    if (!live_ || h <= 0) return fill;
    dragging_ = true;
    SetPercent(PercentOfDrag(y, h));
    return fill;
}

bool VolumeControl::SetPercent(int percent) {
    if (!live_) return false;
    percent = std::clamp(percent, 0, 100);
    shared_.VolumePercent = static_cast<int16_t>(percent);
    WriteMixerValue(mixer_, master_, RawOfPercent(percent, master_));
    if (volOption_.selected() == 1) {
        for (const MixerControl& c : sources_) {
            if (c.id >= 0) WriteMixerValue(mixer_, c, RawOfPercent(percent, c));
        }
    }
    return true;
}

void VolumeControl::OutsideChange() {
    uint32_t raw = 0;
    if (!live_ || dragging_ || !ReadMixerValue(mixer_, master_, &raw)) return;
    const int percent = PercentOfRaw(raw, master_);
    if (percent == shared_.VolumePercent) return;
    shared_.VolumePercent = static_cast<int16_t>(percent);
    emit volumeChanged();
}

}  // namespace quorvex::sound
