#include "mainwindow/plain_main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace quorvex::mainwindow {

PlainSeekBar::PlainSeekBar(QWidget* parent) : QWidget(parent) { setFixedHeight(8); }

void PlainSeekBar::setFill(int32_t positionSec, int32_t lengthSec) {
    fraction_ = positionSec > 0 && lengthSec > 0
                    ? std::min(1.0, static_cast<double>(positionSec) / lengthSec)
                    : 0.0;
    update();
}

void PlainSeekBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 48));
    p.fillRect(QRect(0, 0, static_cast<int>(width() * fraction_ + 0.5), height()),
               QColor(90, 170, 255));
}

void PlainSeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit seekRequested(event->pos().x(), width());
}

PlainMainWindow::PlainMainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quorvex"));
    setAcceptDrops(true);
    auto* grid = new QGridLayout(this);
    static const char* const kIdle[kLabelCount] = {"",    "",     "00:00", "00:00", "---",
                                                   "---", "STOP", "-----", "SINGLE"};
    for (int i = 0; i < kLabelCount; ++i) {
        labels_[i] = new QLabel(QString::fromLatin1(kIdle[i]), this);
        labels_[i]->setObjectName(QStringLiteral("mainLabel%1").arg(i));
    }
    grid->addWidget(labels_[0], 0, 0, 1, 4);
    grid->addWidget(labels_[1], 1, 0, 1, 4);
    grid->addWidget(labels_[2], 2, 0);
    grid->addWidget(labels_[3], 2, 1);
    grid->addWidget(labels_[6], 2, 2);
    grid->addWidget(labels_[8], 2, 3);
    grid->addWidget(labels_[4], 3, 0);
    grid->addWidget(labels_[5], 3, 1);
    grid->addWidget(labels_[7], 3, 2);
    seekBar_ = new PlainSeekBar(this);
    connect(seekBar_, &PlainSeekBar::seekRequested, this, &PlainMainWindow::seekRequested);
    grid->addWidget(seekBar_, 4, 0, 1, 4);
    auto* play = new QPushButton(QStringLiteral("再生/停止"), this);
    auto* pause = new QPushButton(QStringLiteral("一時停止"), this);
    auto* mode = new QPushButton(QStringLiteral("モード"), this);
    connect(play, &QPushButton::clicked, this, &PlainMainWindow::playStopClicked);
    connect(pause, &QPushButton::clicked, this, &PlainMainWindow::pauseClicked);
    connect(mode, &QPushButton::clicked, this, &PlainMainWindow::modeClicked);
    grid->addWidget(play, 5, 0);
    grid->addWidget(pause, 5, 1);
    grid->addWidget(mode, 5, 3);
    resize(360, 150);
}

void PlainMainWindow::setMainLabel(int index, const QString& text) {
    if (index >= 0 && index < kLabelCount) labels_[index]->setText(text);
}

QString PlainMainWindow::mainLabel(int index) const {
    return index >= 0 && index < kLabelCount ? labels_[index]->text() : QString();
}

void PlainMainWindow::setMainLabelItalic(int index, bool italic) {
    if (index < 0 || index >= kLabelCount) return;
    QFont f = labels_[index]->font();
    f.setItalic(italic);
    labels_[index]->setFont(f);
}

void PlainMainWindow::drawSeekBar(int32_t positionSec, int32_t lengthSec) {
    seekBar_->setFill(positionSec, lengthSec);
}

void PlainMainWindow::closeEvent(QCloseEvent* event) {
    // The program runs its shut-down and ends; the window only hides here.
    event->ignore();
    emit closeRequested();
}

void PlainMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlainMainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

}  // namespace quorvex::mainwindow
