// The display panel's texts and seek bar as state: status word, time,
// idle texts, version text, the title animation (Timer3) and the one-shot
// end of the visualization (Timer4). The main window mirrors the texts
// into its labels; tests read them here.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

#include "player/display_texts.h"

namespace quorvex::mainwindow {

// What the panel reads and switches outside itself.
class PanelEnvironment {
  public:
    virtual ~PanelEnvironment() = default;
    virtual int16_t PlayState() const = 0;
    virtual int16_t PitchMode() const = 0;
    virtual int16_t TimeMode() const = 0;
    virtual int32_t TrackLenSec() const = 0;
    virtual bool TimerActive(int n) const = 0;
    virtual void SetTimerActive(int n, bool on) = 0;
    virtual void ClearVisualization() = 0;  // clears Picture1
    virtual void ClearLyricsWindow() = 0;
};

// The label texts are the player's (player/display_texts.h).
using player::VersionText;

class DisplayPanel : public QObject {
    Q_OBJECT
  public:
    static constexpr int kLabels = 9;
    explicit DisplayPanel(PanelEnvironment& env, QObject* parent = nullptr);

    QString Label(int i) const;
    void SetLabel(int i, const QString& text);
    bool Italic(int i) const;  // mainLabel(0) and (1)
    void SetItalic(int i, bool italic);

    void ShowStatus(int16_t state);
    void ShowTime(int32_t seconds);
    // Redraws the seek bar for a position and length only.
    void DrawSeekBar(int32_t seconds, int32_t lengthSec);
    void ClearDisplay();
    void Timer3Tick();
    void Timer4Tick();

    int16_t AnimeStep() const { return animeStep_; }
    // The seek bar: its inner width, and how many columns of the fill
    // picture are shown (0 when empty; may exceed the width, the copy is
    // clipped by the picture).
    void SetSeekBarWidth(int width) { seekBarWidth_ = width; }
    int SeekBarWidth() const { return seekBarWidth_; }
    int SeekFill() const { return seekFill_; }

  signals:
    void labelChanged(int i);
    void italicChanged(int i);
    void seekBarChanged();

  private:
    PanelEnvironment& env_;
    std::array<QString, kLabels> labels_;
    std::array<bool, 2> italic_{};
    int16_t animeStep_ = 0;
    int seekBarWidth_ = 0;
    int seekFill_ = 0;
};

}  // namespace quorvex::mainwindow
