#include "mainwindow/skin_widgets.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quorvex::mainwindow {

PixelPainter::PixelPainter(QPaintDevice* device) : QPainter(device) {
    setRenderHint(QPainter::SmoothPixmapTransform, false);
}

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ArtPanel::ArtPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArtPanel::SetArt(const QImage& image) {
    art_ = image;
    update();
}

QRect ArtPanel::ArtRect() const {
    if (art_.isNull()) return {};
    const QSize fitted = art_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void ArtPanel::paintEvent(QPaintEvent*) {
    if (art_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ArtRect(), art_);
}

void PicturePanel::SetPicture(const QImage& image) {
    picture_ = image;
    update();
}

void PicturePanel::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// The surface follows the widget's size (also while hidden, when Qt holds
// back resize events) and the screen's pixel ratio, so that text drawn on
// it is as sharp as the labels'; a resize keeps what fits.
QImage& PicturePanel::Surface() {
    const double ratio = devicePixelRatioF();
    const QSize want = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (surface_.size() != want || surface_.devicePixelRatio() != ratio) {
        QImage next(want, QImage::Format_ARGB32_Premultiplied);
        next.setDevicePixelRatio(ratio);
        next.fill(Qt::transparent);
        if (!surface_.isNull()) PixelPainter(&next).drawImage(0, 0, surface_);
        surface_ = next;
    }
    return surface_;
}

void PicturePanel::ClearSurface() {
    Surface().fill(Qt::transparent);
    update();
}

void PicturePanel::paintEvent(QPaintEvent*) {
    PixelPainter p(this);
    p.fillRect(rect(), background_);
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    p.drawImage(0, 0, Surface());
}

void PicturePanel::mousePressEvent(QMouseEvent* e) {
    emit mousePressed(e->button(), e->position().toPoint());
}
void PicturePanel::mouseReleaseEvent(QMouseEvent* e) {
    emit mouseReleased(e->button(), e->position().toPoint());
}
void PicturePanel::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved(e->buttons(), e->position().toPoint());
}
void PicturePanel::mouseDoubleClickEvent(QMouseEvent* e) {
    emit doubleClicked(e->button(), e->position().toPoint());
}

SkinButton::SkinButton(QWidget* parent) : QWidget(parent) {}

void SkinButton::SetPictures(const QImage& normal, const QImage& pressed) {
    SetNormalPicture(normal);
    SetPressedPicture(pressed);
}

void SkinButton::SetNormalPicture(const QImage& normal) {
    normal_ = normal;
    if (!normal_.isNull()) resize(normal_.size());
    update();
}

void SkinButton::SetPressedPicture(const QImage& pressed) {
    pressed_ = pressed;
    update();
}

void SkinButton::SetDown(bool down) {
    if (down_ == down) return;
    down_ = down;
    update();
}

void SkinButton::paintEvent(QPaintEvent*) {
    PixelPainter p(this);
    if (!normal_.isNull()) p.drawImage(0, 0, normal_);
    if (down_ && !pressed_.isNull()) p.drawImage(0, 0, pressed_);
}

void SkinButton::mousePressEvent(QMouseEvent* e) {
    emit mousePressed(e->button(), e->position().toPoint());
}
void SkinButton::mouseReleaseEvent(QMouseEvent* e) {
    emit mouseReleased(e->button(), e->position().toPoint());
}
// A double click is a second press for a button.
void SkinButton::mouseDoubleClickEvent(QMouseEvent* e) {
    emit mousePressed(e->button(), e->position().toPoint());
}

SkinTextLabel::SkinTextLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
}

void SkinTextLabel::SetColour(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

QString SkinTextLabel::ShownText() const {
    const QFontMetrics fm(font());
    return fm.elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void SkinTextLabel::paintEvent(QPaintEvent* e) {
    const QString shown = ShownText();
    setToolTip(shown == text() ? QString() : text());
    if (shown == text()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), static_cast<int>(alignment()), shown);
}

// The label takes its own presses so that they do not drag the window.
void SkinTextLabel::mousePressEvent(QMouseEvent* e) { e->accept(); }
void SkinTextLabel::mouseReleaseEvent(QMouseEvent* e) {
    emit mouseReleased(e->button(), e->position().toPoint());
}
void SkinTextLabel::mouseDoubleClickEvent(QMouseEvent* e) { emit doubleClicked(e->button()); }

QFont SkinFont(int sizeField, const QFont& base, double logicalDpiX) {
    QFont f = base;
    if (sizeField > 0 && logicalDpiX > 0) {
        const double twipsPerPixel = 1440.0 / logicalDpiX;
        // Sizes beyond any display's use are capped.
        f.setPointSizeF(std::min(sizeField, 500) * twipsPerPixel / 15.0);
    }
    return f;
}

QString SkinFontFamily() { return QString::fromUtf8("ＭＳ Ｐゴシック"); }

}  // namespace quorvex::mainwindow
