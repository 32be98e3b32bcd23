// FormGra "GraphicEqualizer": the ten band sliders VScroll(0..9) with the
// response curve geLine(0..8) drawn beneath them through the thumbs, the
// preset buttons geOption(0..4) with their names geLabel(0..4), the on/off
// box Check4, "ランダム", "登録" (a pop-up of the preset names whose items do
// nothing) and "閉じる". The window shows the settings' FormGra objects and
// leaves every rule to sound::Equalizer. Closing only hides it until the
// program shuts down.
#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace quorvex::settings {
struct EqualizerWindow;
class ScrollBar;
}

namespace quorvex::sound {

class Equalizer;
class BandSlider;

class FormGra : public QWidget {
    Q_OBJECT
  public:
    // appClosing: the shared AppClosing flag (closing unloads only when set).
    FormGra(Equalizer& equalizer, settings::EqualizerWindow& controls, const bool& appClosing,
            QWidget* parent = nullptr);
    ~FormGra() override;

    // Left edge of slider k in twips (the curve's coordinates).
    static int SliderLeftTwips(int k);

    // Controls, for tests and screenshots.
    BandSlider* VScroll(int i) const { return Built().sliders_[i]; }
    QRadioButton* geOption(int i) const { return Built().options_[i]; }
    QLabel* geLabel(int i) const { return Built().names_[i]; }
    QCheckBox* Check4() const { return Built().check4_; }
    QPushButton* Command23() const { return Built().random_; }
    QPushButton* Command2() const { return Built().register_; }
    QPushButton* Command1() const { return Built().close_; }
    QMenu* menuPat() const { return Built().menuPat_; }
    // geLine(k) in pixels of the window.
    QLine geLine(int k) const;

    void setVisible(bool visible) override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Makes the controls once.
    void Build();
    FormGra& Built() const;
    void RefreshSelection();
    void RefreshNames();
    void RefreshCheck();

    Equalizer& eq_;
    settings::EqualizerWindow& controls_;
    const bool& appClosing_;
    std::array<BandSlider*, 10> sliders_{};
    std::array<QRadioButton*, 5> options_{};
    std::array<QLabel*, 5> names_{};
    QCheckBox* check4_ = nullptr;
    QPushButton* random_ = nullptr;
    QPushButton* register_ = nullptr;
    QPushButton* close_ = nullptr;
    QMenu* menuPat_ = nullptr;
    bool built_ = false;
};

// A band slider over a settings scroll bar: -12 at the top to +12 at the
// bottom. Clicking above or below the thumb moves it one step; dragging the
// thumb scrolls (the curve follows) and sets the value on release; the wheel,
// the arrow and page keys step too, Home and End go to the ends.
class BandSlider : public QWidget {
    Q_OBJECT
  public:
    BandSlider(settings::ScrollBar& bar, QWidget* parent);
    // The thumb's centre in the widget for a value.
    int ThumbCentre(int value) const;
    // The value whose thumb centre is nearest to y.
    int ValueAt(int y) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    settings::ScrollBar& bar_;
    bool dragging_ = false;
    int dragStart_ = 0;
};

}  // namespace quorvex::sound
