#include "mainwindow/display_panel.h"

#include <algorithm>

#include "player/number_format.h"

namespace quorvex::mainwindow {

DisplayPanel::DisplayPanel(PanelEnvironment& env, QObject* parent) : QObject(parent), env_(env) {
    for (int i = 0; i < kLabels; ++i) labels_[i] = player::IdleLabelText(i);
}

QString DisplayPanel::Label(int i) const { return i >= 0 && i < kLabels ? labels_[i] : QString(); }

void DisplayPanel::SetLabel(int i, const QString& text) {
    if (i < 0 || i >= kLabels) return;
    labels_[i] = text;
    emit labelChanged(i);
}

bool DisplayPanel::Italic(int i) const { return i >= 0 && i < 2 && italic_[i]; }

void DisplayPanel::SetItalic(int i, bool italic) {
    if (i < 0 || i >= 2 || italic_[i] == italic) return;
    italic_[i] = italic;
    emit italicChanged(i);
}

void DisplayPanel::ShowStatus(int16_t state) {
    if (state == 0) state = env_.PlayState();
    SetLabel(6, player::StatusWord(state, env_.PitchMode()));
}

void DisplayPanel::ShowTime(int32_t s) {
    const int32_t length = env_.TrackLenSec();
    if (env_.PlayState() != 7) SetLabel(2, player::TimeLabelText(s, length, env_.TimeMode()));
    DrawSeekBar(s, length);
}

void DisplayPanel::DrawSeekBar(int32_t s, int32_t length) {
    seekFill_ = 0;
    if (s > 0 && length > 0)
        seekFill_ =
            static_cast<int>(RoundHalfEven(static_cast<double>(s) / length * seekBarWidth_));
    emit seekBarChanged();
}

void DisplayPanel::ClearDisplay() {
    for (int n : {1, 2, 3, 5, 6}) env_.SetTimerActive(n, false);
    SetItalic(0, false);
    SetItalic(1, false);
    env_.ClearVisualization();
    for (int i : {0, 1, 3, 4, 5, 7}) SetLabel(i, player::IdleLabelText(i));
    ShowTime(0);
    env_.ClearLyricsWindow();
}

void DisplayPanel::Timer3Tick() {
    const int16_t state = env_.PlayState();
    if (state != 1 && state != 2) return;
    animeStep_ = static_cast<int16_t>(animeStep_ + 1);
    if (animeStep_ == 6) animeStep_ = 0;
    switch (animeStep_ % 3) {
        case 0:
            ShowStatus(0);
            break;
        case 2:
            SetLabel(6, "");
            break;
        default:
            break;
    }
    if (state == 1) {
        const bool even = animeStep_ % 2 == 0;
        SetItalic(0, even);
        SetItalic(1, !even);
    }
}

void DisplayPanel::Timer4Tick() {
    env_.SetTimerActive(4, false);
    if (env_.PlayState() == 0) env_.SetTimerActive(2, false);
}

}  // namespace quorvex::mainwindow
