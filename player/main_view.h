// What the player needs from the main window: the display labels
// mainLabel(0..8), the seek bar, the visualization picture and the window's
// position. The skinned main window implements it; tests use a fake.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

namespace quorvex::player {

class MainView {
  public:
    static constexpr int kLabelCount = 9;
    virtual ~MainView() = default;

    // mainLabel(index), index 0..8; other indexes are ignored / read empty.
    virtual void setMainLabel(int index, const QString& text) = 0;
    virtual QString mainLabel(int index) const = 0;
    virtual void setMainLabelItalic(int index, bool italic) = 0;

    // Redraws the seek bar Picture6: empty, then filled from the left over
    // positionSec / lengthSec of its width (nothing when either is <= 0;
    // at most the whole width).
    virtual void drawSeekBar(int32_t positionSec, int32_t lengthSec) = 0;

    // The visualization picture Picture1.
    virtual bool isVisualizationVisible() const = 0;
    virtual void clearVisualization() = 0;

    // The main window itself; positions in pixels of the screen.
    virtual bool isWindowShown() const = 0;
    virtual QPoint windowPosition() const = 0;
    virtual void moveWindow(const QPoint& topLeft) = 0;
};

// A view that shows nothing, for tools and benches that run the player
// without its window.
class NullMainView final : public MainView {
  public:
    void setMainLabel(int, const QString&) override {}
    QString mainLabel(int) const override { return {}; }
    void setMainLabelItalic(int, bool) override {}
    void drawSeekBar(int32_t, int32_t) override {}
    bool isVisualizationVisible() const override { return false; }
    void clearVisualization() override {}
    bool isWindowShown() const override { return false; }
    QPoint windowPosition() const override { return {}; }
    void moveWindow(const QPoint&) override {}
};

}  // namespace quorvex::player
