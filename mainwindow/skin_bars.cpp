#include "mainwindow/skin_bars.h"

#include <QMouseEvent>

namespace quorvex::mainwindow {

void SeekBar::mousePressEvent(QMouseEvent* e) {
    PicturePanel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit seekRequested(e->position().toPoint().x(), width());
}

void VolumeBar::mousePressEvent(QMouseEvent* e) {
    PicturePanel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit levelDragged(e->position().toPoint().y(), height());
}

void VolumeBar::mouseMoveEvent(QMouseEvent* e) {
    PicturePanel::mouseMoveEvent(e);
    if (e->buttons() & Qt::LeftButton) emit levelDragged(e->position().toPoint().y(), height());
}

void VolumeBar::mouseReleaseEvent(QMouseEvent* e) {
    PicturePanel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit dragEnded();
}

}  // namespace quorvex::mainwindow
