// The small widgets the skinned main window is built from: a picture box
// (an image shown 1:1 over a background colour), a button with a normal
// and a pressed picture, and a text label in the skin's font and colour.
// They only report mouse events; the main window decides what they mean.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace quorvex::mainwindow {

// The cover art in the skin's art rectangle: fitted with its aspect kept
// and centred, drawn smoothly at the device's resolution; nothing (the
// window's background) without art. Mouse events go to the window below.
class ArtPanel : public QWidget {
  public:
    explicit ArtPanel(QWidget* parent = nullptr);
    void SetArt(const QImage& image);
    const QImage& Art() const { return art_; }
    // Where the art is drawn inside the panel (empty without art).
    QRect ArtRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage art_;
};

// A painter that scales skin bitmaps nearest-neighbour: on a screen with
// a pixel ratio of 2 or 3 every skin pixel becomes a crisp square.
class PixelPainter : public QPainter {
  public:
    explicit PixelPainter(QPaintDevice* device);
};

class PicturePanel : public QWidget {
    Q_OBJECT
  public:
    explicit PicturePanel(QWidget* parent = nullptr);
    // The persistent picture drawn over the background colour.
    void SetPicture(const QImage& image);
    const QImage& Picture() const { return picture_; }
    void SetBackground(const QColor& colour);
    // The drawing surface (cleared to the background), shown over the
    // picture; resized with the widget. Its pixel ratio is the widget's:
    // draw on it in widget coordinates.
    QImage& Surface();
    void ClearSurface();
    void Refresh() { update(); }

  signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void mouseMoved(Qt::MouseButtons buttons, QPoint pos);
    void doubleClicked(Qt::MouseButton button, QPoint pos);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QImage picture_;
    QImage surface_;
    QColor background_{Qt::black};
};

// A skin button: sized to its normal picture; while pressed the pressed
// picture is drawn over it at (0, 0) with the pressed picture's size.
class SkinButton : public QWidget {
    Q_OBJECT
  public:
    explicit SkinButton(QWidget* parent = nullptr);
    void SetPictures(const QImage& normal, const QImage& pressed);
    void SetNormalPicture(const QImage& normal);
    void SetPressedPicture(const QImage& pressed);
    const QImage& NormalPicture() const { return normal_; }
    const QImage& PressedPicture() const { return pressed_; }
    void SetDown(bool down);
    bool IsDown() const { return down_; }

  signals:
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QImage normal_;
    QImage pressed_;
    bool down_ = false;
};

// A transparent label drawn in the skin's colour; reports its clicks.
class SkinTextLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SkinTextLabel(QWidget* parent = nullptr);
    void SetColour(const QColor& colour);
    // The text as drawn: whole when it fits, else cut at a character and
    // ended with "…" (the whole text is the tooltip then).
    QString ShownText() const;

  signals:
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    void doubleClicked(Qt::MouseButton button);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The label font: the skin's size field is points at 15 twips per pixel,
// so the text keeps its pixel size at any display density.
QFont SkinFont(int sizeField, const QFont& base, double logicalDpiX);
// The face the labels use; platform::EnsureJapaneseFontSubstitutes maps it
// to an installed Japanese font.
QString SkinFontFamily();

}  // namespace quorvex::mainwindow
