#include "sound/equalizer.h"

#include <algorithm>
#include <cmath>

#include "platform/random_source.h"
#include "player/player.h"

namespace quorvex::sound {

int PresetSliderValue(int32_t gain) { return std::clamp(-(gain / 10), -12, 12); }

int RandomSliderValue(double r) {
    const int v = static_cast<int>(std::floor(r * 25)) - 12;
    return std::clamp(v, -12, 12);
}

CurveSegment CurveSegmentOf(int leftK, int valueK, int leftNext, int valueNext) {
    return {leftK + 165, 1245 + 78 * valueK, leftNext, 1245 + 78 * valueNext};
}

namespace {
void ReloadMpeg(player::Player& p) {
    const int code = p.state().FileTypeEngine();
    if (code == player::kTypeMp3 || code == player::kTypeRmp) p.decoder().reload();
}
}  // namespace

Equalizer::Equalizer(player::Player& player, platform::RandomSource& random)
    : p_(player), random_(random) {
    auto& gra = p_.options().FormGra;
    for (int j = 0; j < kBands; ++j) {
        settings::ScrollBar& s = gra.VScroll[j];
        s.onChange = [this, j, handler = std::move(s.onChange)] { SliderChanged(j, handler); };
        s.onScroll = [this, j] {
            emit sliderChanged(j);
        };
    }
    gra.Check4.onClick = [this, handler = std::move(gra.Check4.onClick)] {
        handler();
        emit enabledChanged();
    };
    auto& names = p_.options().FormOpt.graText;
    for (int i = 1; i < kPresets; ++i) {
        names[i].onChange = [this, i, handler = std::move(names[i].onChange)] {
            handler();
            emit presetNameChanged(i);
        };
    }
}

void Equalizer::SliderChanged(int band, const std::function<void()>& settingsHandler) {
    auto& gra = p_.options().FormGra;
    if (applying_) {
        // The caller hands the table over once at the end.
        p_.shared().EqBands[band] = -10 * gra.VScroll[band].value();
    } else {
        Deselect();
        settingsHandler();  // the band, and the decoder when Check4 is ticked
    }
    emit sliderChanged(band);
}

void Equalizer::Deselect() {
    if (selected_ < 0) return;
    selected_ = -1;
    emit selectionChanged();
}

void Equalizer::ApplyWhenOn() {
    if (!p_.options().FormGra.Check4.ticked()) return;
    p_.decoder().setEqualizer(p_.shared().EqBands.data());
    ReloadMpeg(p_);
}

void Equalizer::SelectPreset(int p) {
    if (p < 0 || p >= kPresets) return;
    auto& gra = p_.options().FormGra;
    applying_ = true;
    for (int j = 0; j < kBands; ++j) {
        gra.VScroll[j].setValue(PresetSliderValue(p_.shared().EqPreset[p][j]));
    }
    applying_ = false;
    if (selected_ != p) {
        selected_ = p;
        emit selectionChanged();
    }
    ApplyWhenOn();
}

void Equalizer::Random() {
    auto& gra = p_.options().FormGra;
    Deselect();
    applying_ = true;
    for (int j = 0; j < kBands; ++j) gra.VScroll[j].setValue(RandomSliderValue(random_.Rand()));
    applying_ = false;
    ApplyWhenOn();
}

void Equalizer::ClickEnable() { p_.options().FormGra.Check4.click(); }

QStringList Equalizer::RegisterMenuNames() const {
    QStringList names;
    for (int i = 1; i < kPresets; ++i) names << PresetName(i);
    return names;
}

QString Equalizer::PresetName(int p) const {
    return p >= 0 && p < kPresets ? p_.options().FormGra.geLabel[p] : QString();
}

}  // namespace quorvex::sound
