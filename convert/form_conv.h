// The converter window FormConv ("Convert"), shown modally. A thin view of
// Converter: every control's click goes to its handler, and the controls
// are redrawn from Converter::controls() after each change. While a
// conversion runs only Command4 (cancel) answers, and the window refuses
// to close.
#pragma once

#include <QDialog>

#include "convert/converter.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QRadioButton;

namespace quorvex::convert {

class FormConv : public QDialog {
    Q_OBJECT
  public:
    explicit FormConv(Converter& converter, QWidget* parent = nullptr);
    ~FormConv() override;

    // The controls, for tests and screenshots.
    QRadioButton* DecOption(int index) const;
    QCheckBox* Check15() const { return check15_; }
    QPushButton* Command(int index) const;  // 1 close, 2 source, 3 destination, 4 start
    QLabel* Label(int index) const;         // 3 source, 4 destination, 5 arrow
    QLabel* GogoLabel(int index) const;     // 0..4
    QComboBox* Combo(int index) const;      // 3 bit rate, 4 rate, 5 quality
    QGroupBox* Frame(int index) const;      // 1 encoder, 3 settings, 4 kind
    // The conversion's own progress: the bar and the percent and time left.
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* ProgressLabel() const { return progressLabel_; }
    void ShowProgress();

    // Shut-down: a running conversion is cancelled and the window goes.
    void Unload();

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Refresh();

    Converter& converter_;
    QGroupBox* frame4_;
    QGroupBox* frame1_;
    QGroupBox* frame3_;
    QRadioButton* decOption_[6] = {};
    QCheckBox* check15_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
    QPushButton* command4_;
    QLabel* label3_;
    QLabel* label4_;
    QLabel* label5_;
    QProgressBar* progress_;
    QLabel* progressLabel_;
    QTimer* progressTimer_;
    QLabel* gogoLabel_[5] = {};
    QComboBox* combo3_;
    QComboBox* combo4_;
    QComboBox* combo5_;
};

}  // namespace quorvex::convert
