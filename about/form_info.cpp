#include "about/form_info.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/canvas_widget.h"
#include "player/version.h"

namespace quorvex::about {

const char kWebAddress[] = "https://quorvex.example.org/";

QString ProgramVersionText() { return VersionText(player::kVersionMajor, player::kVersionMinor); }

FormInfo::FormInfo(const QImage& sprites, QWidget* parent)
    : QDialog(parent),
      sprites_(sprites),
      picture_(AboutAnimation::kPictureWidth, AboutAnimation::kPictureHeight),
      animation_(picture_, sprites_) {
    setWindowTitle(QStringLiteral("バージョン情報"));
    AboutAnimation::PreparePicture(picture_);
    picture_.Clear();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pictureWidget_ = new platform::CanvasWidget(picture_, this);
    layout->addWidget(pictureWidget_, 0, Qt::AlignHCenter);
    label1_ = new QLabel(ProgramVersionText(), this);
    auto* label2 = new QLabel(QStringLiteral("Copyright (C) 2026 The Quorvex developers"), this);
    auto* label3 = new QLabel(
        QStringLiteral("MP3・WAVE・MIDI・WMA・音楽CDを再生するスキン対応ミュージックプレイヤー"),
        this);
    label4_ = new QLabel(QString::fromLatin1(kWebAddress), this);
    label4_->setTextFormat(Qt::PlainText);
    // A link's blue, lightened on a dark skin's ground so that it reads there.
    QPalette link = label4_->palette();
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    link.setColor(QPalette::WindowText, dark ? QColor(0x8a, 0xb4, 0xf8) : QColor(0x06, 0x45, 0xad));
    label4_->setPalette(link);
    QFont underlined = label4_->font();
    underlined.setUnderline(true);
    label4_->setFont(underlined);
    label4_->setCursor(Qt::PointingHandCursor);
    label4_->installEventFilter(this);
    for (QLabel* l : {label1_, label2, label3, label4_}) layout->addWidget(l, 0, Qt::AlignHCenter);
    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command1_->setVisible(false);
    layout->addWidget(command1_, 0, Qt::AlignHCenter);
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);

    timer1_.setInterval(50);
    connect(&timer1_, &QTimer::timeout, this, &FormInfo::Timer1Tick);
    timer1_.start();
}

FormInfo::~FormInfo() { timer1_.stop(); }

void FormInfo::Timer1Tick() {
    if (!animation_.Step()) {
        timer1_.stop();
        command1_->setVisible(true);
        command1_->setFocus();
    }
}

void FormInfo::keyPressEvent(QKeyEvent* event) {
    // Every key goes to the main window, Escape included.
    emit keyPressed(event);
    event->accept();
}

void FormInfo::keyReleaseEvent(QKeyEvent* event) {
    emit keyReleased(event);
    event->accept();
}

bool FormInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label4_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            label4_->rect().contains(mouse->position().toPoint())) {
            const QString address = QString::fromLatin1(kWebAddress);
            if (openUrl) {
                openUrl(address);
            } else {
                QDesktopServices::openUrl(QUrl(address));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormInfo::done(int result) {
    timer1_.stop();
    QDialog::done(result);
}

}  // namespace quorvex::about
