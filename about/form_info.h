// FormInfo, the version window "バージョン情報": the program name and
// version, an ownership notice, a description, the web address as a link,
// and the opening animation; the close button appears when it ends.
// Shown modally (exec) by the main window.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "about/about_animation.h"
#include "platform/canvas.h"
#include "player/display_texts.h"

class QLabel;
class QPushButton;

namespace quorvex::platform {
class CanvasWidget;
}

namespace quorvex::about {

// The version text is the player's (player/display_texts.h).
using player::VersionText;
// "Quorvex  Ver " and the program's version.
QString ProgramVersionText();
extern const char kWebAddress[];

class FormInfo : public QDialog {
    Q_OBJECT
  public:
    // sprites: the main window's glow strip (Picture3).
    explicit FormInfo(const QImage& sprites, QWidget* parent = nullptr);
    ~FormInfo() override;

    // Opens a web address through the desktop shell (platform::Shell);
    // without it QDesktopServices is used.
    std::function<bool(const QString&)> openUrl;

    QLabel* Label1() const { return label1_; }
    QLabel* Label4() const { return label4_; }
    QPushButton* Command1() const { return command1_; }
    QTimer& Timer1() { return timer1_; }
    const AboutAnimation& animation() const { return animation_; }
    const platform::Canvas& picture() const { return picture_; }

    // One Timer1 tick (also driven by tests).
    void Timer1Tick();

  signals:
    // Key presses and releases (for the main window's hot keys).
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    QImage sprites_;
    platform::Canvas picture_;
    AboutAnimation animation_;
    platform::CanvasWidget* pictureWidget_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label4_ = nullptr;
    QPushButton* command1_ = nullptr;
    QTimer timer1_;
};

}  // namespace quorvex::about
