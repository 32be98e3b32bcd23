// A main view that only holds its texts and states.
#pragma once

#include <array>

#include "player/main_view.h"

namespace quorvex::fakes {

class FakeMainView : public player::MainView {
  public:
    std::array<QString, kLabelCount> labels{"",    "",     "00:00", "00:00", "---",
                                            "---", "STOP", "-----", "SINGLE"};
    std::array<bool, kLabelCount> italic{};
    int32_t seekPos = -1, seekLen = -1;
    bool visualizationVisible = true;
    int visualizationClears = 0;
    bool shown = false;
    QPoint position;

    void setMainLabel(int i, const QString& text) override {
        if (i >= 0 && i < kLabelCount) labels[i] = text;
    }
    QString mainLabel(int i) const override {
        return i >= 0 && i < kLabelCount ? labels[i] : QString();
    }
    void setMainLabelItalic(int i, bool on) override {
        if (i >= 0 && i < kLabelCount) italic[i] = on;
    }
    void drawSeekBar(int32_t pos, int32_t len) override {
        seekPos = pos;
        seekLen = len;
    }
    bool isVisualizationVisible() const override { return visualizationVisible; }
    void clearVisualization() override { ++visualizationClears; }
    bool isWindowShown() const override { return shown; }
    QPoint windowPosition() const override { return position; }
    void moveWindow(const QPoint& p) override { position = p; }
};

}  // namespace quorvex::fakes
