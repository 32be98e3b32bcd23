// quorvex_program_windows_preview OUT_DIR SKIN_FILE [TRACK]: the whole
// program (the real decoder and media control, the skinned main window and
// every secondary window) with the skin given, TRACK loaded (played where
// QUORVEX_ALSA_DEVICE allows). Every window is opened as a user would, each
// at its first opening, and once the window manager has framed them the
// tool writes the desktop (all_<skin>.png) and each window with its frame
// (window_<skin>_<name>.png), then the about box, and ends the program as
// its exit does. Run under Xvfb with openbox (all_windows_shots.sh);
// QUORVEX_HOME names a program folder holding skin/.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "app/program.h"
#include "app/program_windows.h"
#include "mainwindow/plain_main_window.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/mci_media_control.h"
#include "platform/profile.h"
#include "platform/program_folder.h"
#include "platform/qt_shell.h"
#include "player/hooks.h"
#include "preview_decoder.h"

namespace {

using quorvex::player::SecondaryWindow;

// Runs events for ms milliseconds.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool Grab(const QRect& r, const QString& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || r.isEmpty()) return false;
    const bool ok = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
    if (ok) std::printf("wrote %s\n", qPrintable(file));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR SKIN_FILE [TRACK]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString skinFile = QString::fromLocal8Bit(argv[2]);
    const QString skin = QFileInfo(skinFile).completeBaseName();
    QStringList arguments;
    if (argc == 4) arguments << QString::fromLocal8Bit(argv[3]);

    // A fresh settings file with the skin: every window at its first opening.
    const QString ini = quorvex::platform::ProgramFile(QStringLiteral("Quorvex.ini"));
    QFile::remove(ini);
    quorvex::platform::IniWriteString(ini, "Main", "SkinName", skinFile);

    auto decoder = quorvex::shots::LoadDecoder(argv[0]);
    if (!decoder) return 1;
    app.setQuitOnLastWindowClosed(false);
    quorvex::platform::QtShell shell;
    quorvex::platform::MciMediaControl mci;
    quorvex::mainwindow::PlainMainWindow plain;
    quorvex::app::Program program(*decoder, mci, plain);
    quorvex::app::ProgramWindows windows(program, shell);
    program.Load(arguments);
    if (program.unloaded()) return 1;

    quorvex::mainwindow::SkinnedMainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<quorvex::mainwindow::SkinnedMainWindow*>(w)) main = m;
    if (main == nullptr) {
        std::fprintf(stderr, "no skinned main window\n");
        return 1;
    }
    Settle(500);
    quorvex::player::Hooks& hooks = program.hooks();
    const std::pair<const char*, SecondaryWindow> kinds[] = {
        {"playlist", SecondaryWindow::List},      {"lyrics", SecondaryWindow::Lyrics},
        {"equaliser", SecondaryWindow::Equalizer}, {"tags", SecondaryWindow::Tag},
        {"options", SecondaryWindow::Options},
    };
    std::vector<std::pair<QString, QWidget*>> shown{{QStringLiteral("main"), main}};
    for (const auto& [name, kind] : kinds) {
        QWidget* w = hooks.windows.Window(kind);
        if (w == nullptr) {
            std::fprintf(stderr, "no %s window\n", name);
            continue;
        }
        if (kind == SecondaryWindow::Options)
            main->MenuMainClick(13);
        else if (kind == SecondaryWindow::Equalizer)
            main->MenuMainClick(11);
        else
            w->show();
        Settle(300);
        shown.emplace_back(QString::fromLatin1(name), w);
    }
    // The converter is modal: the shots are taken from inside its loop.
    bool ok = false;
    QTimer::singleShot(1500, &app, [&] {
        if (QWidget* conv = QApplication::activeModalWidget())
            shown.emplace_back(QStringLiteral("converter"), conv);
        else
            std::fprintf(stderr, "the converter did not open\n");
        ok = Grab(QGuiApplication::primaryScreen()->geometry(),
                  QStringLiteral("%1/all_%2.png").arg(out, skin));
        for (const auto& [name, w] : shown) {
            ok = Grab(w->frameGeometry(),
                      QStringLiteral("%1/window_%2_%3.png").arg(out, skin, name)) &&
                 ok;
        }
        if (QWidget* conv = QApplication::activeModalWidget()) conv->close();
    });
    hooks.windows.ShowModal(SecondaryWindow::Converter);
    // The about box, modal too, on its own.
    QTimer::singleShot(1500, &app, [&] {
        QWidget* about = QApplication::activeModalWidget();
        if (about == nullptr) {
            std::fprintf(stderr, "the about box did not open\n");
            ok = false;
            return;
        }
        ok = Grab(about->frameGeometry(),
                  QStringLiteral("%1/window_%2_about.png").arg(out, skin)) &&
             ok;
        about->close();
    });
    hooks.windows.ShowModal(SecondaryWindow::About);
    program.Unload();
    return ok ? 0 : 1;
}
