// The progress dialog of a loudness scan: a bar and "キャンセル". It starts
// the scan when shown, closes itself when the scan ends (staying open with
// the count when some files got no ReplayGain tags) and deletes itself once
// closed. Cancel (the button, Escape, closing the window) stops the scan
// after the file being measured; what was written stays.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvex::platform {

class Decoder;
class LoudnessScan;

class LoudnessDialog : public QDialog {
    Q_OBJECT
  public:
    LoudnessDialog(Decoder& decoder, QStringList paths, bool albums, QWidget* parent = nullptr);
    ~LoudnessDialog() override;

    QProgressBar* bar() const { return bar_; }
    QPushButton* button() const { return button_; }
    QLabel* label() const { return label_; }
    LoudnessScan& scan() { return *scan_; }

  signals:
    void scanned(int written, int failed, bool cancelled);

  protected:
    void reject() override;

  private:
    LoudnessScan* scan_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* button_ = nullptr;
    bool ended_ = false;
};

// Opens the dialog over parent (window-modal) and starts the scan.
LoudnessDialog* StartLoudnessScan(QWidget* parent, Decoder& decoder, const QStringList& paths, bool albums);

}  // namespace quorvex::platform
