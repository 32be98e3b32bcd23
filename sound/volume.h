// The volume bar's rules over the system mixer: the mixer's set-up at start
// (the master control and its value as VolumePercent, the wave, CD and
// synthesizer controls), the bar's arithmetic, a drag in the bar writing the
// master (and with "全デバイス" the source lines too), and the bar following
// a change made outside the program.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/mixer.h"

namespace quorvex::player {
struct SharedState;
}
namespace quorvex::settings {
class OptionGroup;
}

namespace quorvex::sound {

// The program's three mixer operations: true on success.
bool GetVolumeControl(platform::Mixer& mixer, platform::MixerControl* control,
                      platform::MixerLine line);
bool ReadMixerValue(platform::Mixer& mixer, const platform::MixerControl& control,
                    uint32_t* value);
bool WriteMixerValue(platform::Mixer& mixer, const platform::MixerControl& control,
                     uint32_t value);

// raw / (maximum - minimum) x 100 to the nearest integer, within 0..100.
int PercentOfRaw(uint32_t raw, const platform::MixerControl& control);
// (maximum - minimum) x percent / 100 to the nearest integer (not offset by
// the minimum).
uint32_t RawOfPercent(int percent, const platform::MixerControl& control);

// The filled part of a bar of height h at a percentage: the top rows of
// the fill picture, `rows` of them, drawn from `top` down.
struct BarFill {
    int top;
    int rows;
    bool operator==(const BarFill& o) const { return top == o.top && rows == o.rows; }
};
// DrawVolumeBar: rows = h x percent / 100 (nearest integer), filled from
// the bottom.
BarFill BarOfPercent(int percent, int h);
// A drag at pointer height y: y limited to 0..h, the bar filled from there.
BarFill BarOfDrag(int y, int h);
// (1 - y / h) x 100 to the nearest integer, y limited to 0..h.
int PercentOfDrag(int y, int h);

class VolumeControl : public QObject {
    Q_OBJECT
  public:
    // allDevices: the options window's VolOption (1 is "全デバイス").
    VolumeControl(platform::Mixer& mixer, player::SharedState& shared,
                  const settings::OptionGroup& volOption);
    ~VolumeControl();

    // Start-up: opens the mixer (MixerHandle), reads the master into
    // VolumePercent and looks up the source lines. False when the bar has
    // no mixer (it is disabled for the run).
    bool SetUp();
    // Exit: closes the mixer and clears MixerHandle.
    void Close();
    bool Live() const { return live_; }

    // A press, or a move with the left button held, at pointer height y in
    // a bar of height h: sets VolumePercent and the mixer; returns the
    // filled part to draw. While a drag lasts, outside changes are ignored.
    BarFill Drag(int y, int h);
    void EndDrag() { dragging_ = false; }
    // Sets VolumePercent (limited to 0..100) and the mixer as a drag to that
    // level does. False, and nothing set, without a mixer.
    bool SetPercent(int percent);

  signals:
    // VolumePercent moved with a change made outside the program: redraw.
    void volumeChanged();

  private:
    void OutsideChange();

    platform::Mixer& mixer_;
    player::SharedState& shared_;
    const settings::OptionGroup& volOption_;
    platform::MixerControl master_;
    // Wave, CD, synthesizer; id -1 when the line is missing.
    std::array<platform::MixerControl, 3> sources_{};
    bool live_ = false;
    bool dragging_ = false;
};

}  // namespace quorvex::sound
