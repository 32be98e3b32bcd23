// What the preview tools share: letting the windows settle and saving a
// window's picture (its frame too under X, where the masks apply).
#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace quorvex::shots {

// Runs the event loop for ms milliseconds.
inline void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Moves the window to 40,40, lets it settle and writes it as a PNG.
inline bool Save(QWidget& w, const QString& path) {
    w.move(40, 40);
    Settle(300);
    QPixmap shot;
    if (QGuiApplication::platformName() == "xcb") {
        const QRect r = w.frameGeometry().adjusted(-4, -4, 4, 4);
        shot = w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    } else {
        shot = w.grab();
    }
    const bool ok = shot.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Under X, a plain backdrop over the whole screen behind the windows.
inline void ShowBackdrop(QWidget& backdrop) {
    if (QGuiApplication::platformName() != "xcb") return;
    backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    backdrop.setStyleSheet("background: #5f7f9f;");
    backdrop.setGeometry(backdrop.screen()->geometry());
    backdrop.show();
}

}  // namespace quorvex::shots
