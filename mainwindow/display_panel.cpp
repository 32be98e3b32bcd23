#include "mainwindow/display_panel.h"

#include <algorithm>

#include "player/number_format.h"

namespace quorvex::mainwindow {

QString VersionText(int major, int minor, bool afterError) {
    return QString("Quorvex  Ver") + (afterError ? "" : " ") + FormatNumber(major, "0") + "." +
           FormatNumber(minor, "00");
}

QString TimeText(int32_t seconds) {
    return FormatNumber(seconds / 60, "00") + ":" + FormatNumber(seconds % 60, "00");
}

QString StatusText(int16_t state, int16_t pitchMode) {
    switch (state) {
        case 1:
            switch (pitchMode) {
                case 1:
                    return QString::fromUtf8(" PLAY↑");
                case 2:
                    return QString::fromUtf8(" PLAY↓");
                case 3:
                    return QString::fromUtf8(" PLAY⇒");
                default:
                    return "PLAY";
            }
        case 2:
            return "PAUSE";
        case 3:
            return "ERROR";
        case 4:
            return "LOAD";
        case 5:
            return "WAIT";
        case 6:
            return "Decode";
        case 7:
            return "Encode";
        default:
            return "STOP";
    }
}

QString PlayModeText(int16_t mode) {
    switch (mode) {
        case 1:
            return "REPEAT";
        case 2:
            return "PROGRAM";
        case 3:
            return "RANDOM";
        default:
            return "SINGLE";
    }
}

DisplayPanel::DisplayPanel(PanelEnvironment& env, QObject* parent) : QObject(parent), env_(env) {
    // The design-time captions are the idle texts.
    labels_ = {"", "", "00:00", "00:00", "---", "---", "STOP", "-----", "SINGLE"};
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
    SetLabel(6, StatusText(state, env_.PitchMode()));
}

void DisplayPanel::ShowTime(int32_t s) {
    const int32_t length = env_.TrackLenSec();
    if (env_.PlayState() != 7) {
        if (env_.TimeMode() == 0)
            SetLabel(2, TimeText(s));
        else
            // A position past the length reads as no time left.
            SetLabel(2, "-" + TimeText(std::max<int32_t>(length - s, 0)));
    }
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
    SetLabel(0, "");
    SetLabel(1, "");
    SetLabel(3, "00:00");
    SetLabel(4, "---");
    SetLabel(5, "---");
    SetLabel(7, "-----");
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
