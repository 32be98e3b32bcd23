// The graphic equaliser's rules over the equaliser window's controls (the
// settings' FormGra objects): the slider change with EqApplying, the five
// presets, the random pattern and the on/off box, each handing the band
// table to the decoder once (and reloading an MP3 or RMP file so that the
// change is heard at once). The settings' handlers of the sliders and of
// Check4 stay underneath: Equalizer wraps them, so the bands read at start
// reach the decoder as before.
#pragma once

#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace quorvex::player {
class Player;
}
namespace quorvex::platform {
class RandomSource;
}

namespace quorvex::sound {

inline constexpr int kBands = 10;
inline constexpr int kPresets = 5;

// The slider value of a preset gain in tenths of a dB: minus the gain
// divided by 10, the remainder dropped (25 gives -2, -25 gives 2). A value
// beyond +-12 dB is clamped to the slider's range.
int PresetSliderValue(int32_t gain);
// The random pattern's slider value for r in [0, 1): floor(r x 25) - 12,
// so -12 to 12 with equal chance.
int RandomSliderValue(double r);

// One segment of the response curve, in twips of the window.
struct CurveSegment {
    int x1, y1, x2, y2;
    bool operator==(const CurveSegment& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};
// Segment k (0..8) joins band k and band k + 1: from the left edge of
// slider k + 165 at 1245 + 78 x its value to the left edge of slider k + 1
// at 1245 + 78 x that value.
CurveSegment CurveSegmentOf(int leftK, int valueK, int leftNext, int valueNext);

class Equalizer : public QObject {
    Q_OBJECT
  public:
    // Wraps the handlers of FormGra's sliders and Check4 and of the preset
    // name boxes; the settings' handlers must be installed already.
    Equalizer(player::Player& player, platform::RandomSource& random);

    // geOption(0..4): the selected preset, -1 when none is.
    int SelectedPreset() const { return selected_; }
    bool EqApplying() const { return applying_; }

    // geOption(p) clicked, or the mouse pressed on geLabel(p).
    void SelectPreset(int p);
    // Command23 "ランダム".
    void Random();
    // Check4 clicked by the user.
    void ClickEnable();
    // The "登録" pop-up's item captions: the names of presets 1 to 4.
    QStringList RegisterMenuNames() const;
    // The preset names shown beside the option buttons (geLabel).
    QString PresetName(int p) const;

  signals:
    // For the window: a slider's value changed or its thumb moved (the
    // curve around it is redrawn), the preset selection changed, a preset
    // name changed, Check4 changed.
    void sliderChanged(int band);
    void selectionChanged();
    void presetNameChanged(int preset);
    void enabledChanged();

  private:
    void SliderChanged(int band, const std::function<void()>& settingsHandler);
    void Deselect();
    // vbmp3_setEqualizer with the bands and the reload, when Check4 is ticked.
    void ApplyWhenOn();

    player::Player& p_;
    platform::RandomSource& random_;
    int selected_ = -1;
    bool applying_ = false;
};

}  // namespace quorvex::sound
