// What the window tests under a real X server share: waiting for a state
// while events run, a command's output, a widget's native window id.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace quorvex::testing {

// Runs events until done() or ms have passed; whether done() came true.
template <typename F>
bool WaitUntil(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The standard output of a command (xprop, xwininfo, xdotool).
inline QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The native window as it stands (changing a window's flags gives it a new one).
inline QString Hex(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return "0x" + QString::number(handle != nullptr ? handle->winId() : w->winId(), 16);
}

}  // namespace quorvex::testing
