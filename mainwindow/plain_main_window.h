// A plain main window for the player until the skinned window takes over:
// the display labels mainLabel(0..8) in a simple grid, a seek bar, three
// transport buttons, and file drops (text/uri-list) onto the whole window.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "player/main_view.h"

class QPushButton;

namespace quorvex::mainwindow {

class PlainSeekBar : public QWidget {
    Q_OBJECT
  public:
    explicit PlainSeekBar(QWidget* parent = nullptr);
    void setFill(int32_t positionSec, int32_t lengthSec);

  signals:
    // A left press at x of the bar's width.
    void seekRequested(int x, int width);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    double fraction_ = 0;
};

class PlainMainWindow : public QWidget, public player::MainView {
    Q_OBJECT
  public:
    explicit PlainMainWindow(QWidget* parent = nullptr);

    void setMainLabel(int index, const QString& text) override;
    QString mainLabel(int index) const override;
    void setMainLabelItalic(int index, bool italic) override;
    void drawSeekBar(int32_t positionSec, int32_t lengthSec) override;
    bool isVisualizationVisible() const override { return false; }
    void clearVisualization() override {}
    bool isWindowShown() const override { return isVisible(); }
    QPoint windowPosition() const override { return pos(); }
    void moveWindow(const QPoint& topLeft) override { move(topLeft); }

  signals:
    void closeRequested();  // the close box: run the shut-down
    void filesDropped(const QStringList& localPaths);
    void playStopClicked();
    void pauseClicked();
    void modeClicked();
    void seekRequested(int x, int width);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    std::array<QLabel*, kLabelCount> labels_{};
    PlainSeekBar* seekBar_;
};

}  // namespace quorvex::mainwindow
