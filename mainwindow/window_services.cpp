#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "mainwindow/main_window_host.h"

namespace quorvex::mainwindow {

void SetWindowOrder(QWidget* window, int16_t mode) {
    if (window == nullptr || mode < 0 || mode > 2) return;
    const bool onTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Changing the flag hides the window; it is shown again below with its
    // position, mask and frameless state kept.
    if (mode == 0 && !onTop) window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (mode == 2 && onTop) window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Every mode shows and activates the window (no move, no size).
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindowHost::SetWindowOrder(QWidget* window, int16_t mode) {
    mainwindow::SetWindowOrder(window, mode);
}

void MainWindowHost::OpenHelpPage(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace quorvex::mainwindow
