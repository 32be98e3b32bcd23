#include "app/entry.h"

#include <malloc.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "app/program.h"
#include "app/encoder_check.h"
#include "app/instance_handover.h"
#include "app/log.h"
#include "app/mpris_service.h"
#include "app/program_windows.h"
#include "app/termination_signals.h"
#include "mainwindow/plain_main_window.h"
#include "platform/log.h"
#include "platform/mci_media_control.h"
#include "platform/program_folder.h"
#include "platform/random_source.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/vbmp3_decoder.h"
#include "player/main_view.h"

namespace quorvex::app {

QString MissingDecoderText() {
    return QStringLiteral("VBMP3.DLLが見つかりません") + '\n' + QStringLiteral("終了します");
}

QString QtDialogLanguage(const QLocale& system) {
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage) {
        return QStringLiteral("ja");
    }
    return QLocale::languageToCode(system.language());
}

bool InstallQtTranslation(QCoreApplication& app, const QLocale& system) {
    const QString language = QtDialogLanguage(system);
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return app.installTranslator(translator);
}

namespace {

// The start-up view, and the main window when QUORVEX_PLAIN_WINDOW is set:
// the plain window.
void AttachPlainWindow(player::Hooks& hooks, Program& program,
                       mainwindow::PlainMainWindow& window) {
    player::Player& p = program.player();
    using mainwindow::PlainMainWindow;
    QObject::connect(&window, &PlainMainWindow::closeRequested, &program, &Program::RequestClose);
    QObject::connect(&window, &PlainMainWindow::filesDropped, &p, [&p](const QStringList& paths) {
        p.DropFiles(paths, player::DropTarget::WindowBody);
    });
    QObject::connect(&window, &PlainMainWindow::playStopClicked, &p, &player::Player::PlayOrStop);
    QObject::connect(&window, &PlainMainWindow::pauseClicked, &p, &player::Player::PauseOrResume);
    QObject::connect(&window, &PlainMainWindow::modeClicked, &p, &player::Player::StepPlayMode);
    QObject::connect(&window, &PlainMainWindow::seekRequested, &p,
                     [&p](int x, int width) { p.SeekToPosition(x, width); });
    hooks.startup.ShowMainWindow = [&window] { window.show(); };
    hooks.shutdown.HideMainWindow = [&window] { window.hide(); };
    hooks.startup.SetWindowOrder = [&window] { window.raise(); };
    // The plain window has no tray icon: a tray start puts it on the task
    // bar, minimised, so it stays in reach.
    hooks.startup.StartInTray = [&window] { window.showMinimized(); };
}

// The main window to the front: out of the tray when it sits there.
void BringMainWindowForward(Program& program) {
    player::Hooks& h = program.hooks();
    if (!program.player().view().isWindowShown()) {
        h.windows.RestoreFromTray();
    } else if (h.startup.ShowMainWindow) {
        h.startup.ShowMainWindow();
    }
    if (h.startup.SetWindowOrder) h.startup.SetWindowOrder();
}

// A later copy's command line, as a fresh start would take it: the file
// loaded and played (a path, or /p for the current one), the mode set
// with /m, then the main window shown, or the tray with /t. A command line
// that asks for no play leaves the current track as it is.
void TakeHandedCommandLine(Program& program, const HandedCommandLine& line) {
    if (program.unloaded()) return;
    const bool tray =
        !line.arguments.isEmpty() && program.RunCommandLine(line.arguments, line.folder, true);
    if (!tray) {
        BringMainWindowForward(program);
    } else if (program.player().view().isWindowShown() && program.hooks().startup.StartInTray) {
        program.hooks().startup.StartInTray();
    }
}

}  // namespace

int RunEntryProcedure(QApplication& app, platform::Shell& shell, const QStringList& arguments) {
    platform::SetUpLogging();
    // A second instance ends at once, silently, after handing its command
    // line to the running one.
    platform::SingleInstance instance(platform::ProgramFolder());
    if (!instance.tryAcquire()) {
        HandToRunningInstance(instance.socketPath(), {QDir::currentPath(), arguments});
        return 0;
    }
    HandoverServer handover;
    handover.Listen(instance.socketPath());

    // Without the decoder library there is nothing to play: a message, then the end.
    QString why;
    std::unique_ptr<platform::Vbmp3Decoder> decoder =
        platform::Vbmp3Decoder::Load(platform::ProgramFile(QStringLiteral("libvbmp3.so")), &why);
    if (!decoder) {
        qCWarning(lcApp, "cannot load the decoder library: %s", qPrintable(why));
        shell.messageBox(MissingDecoderText(), QStringLiteral("Quorvex"),
                         platform::MessageIcon::Critical);
        return 1;
    }
    const QStringList missing = decoder->missingSymbols();
    if (!missing.isEmpty()) {
        qCWarning(lcApp, "the decoder library lacks %s", qPrintable(missing.join(' ')));
    }

    // The program's random generator, seeded once from the clock.
    platform::ProgramRandom().SeedFromClock();

    // The main window and its load.
    app.setQuitOnLastWindowClosed(false);
    platform::MciMediaControl mci;
    // Until the skinned main window takes over inside ProgramWindows the
    // player shows nothing; the plain window is built only to be used.
    const bool plainWindow = qEnvironmentVariableIsSet("QUORVEX_PLAIN_WINDOW");
    std::unique_ptr<mainwindow::PlainMainWindow> plain;
    if (plainWindow) plain = std::make_unique<mainwindow::PlainMainWindow>();
    player::NullMainView noView;
    Program program(*decoder, mci, plain ? static_cast<player::MainView&>(*plain) : noView);
    std::unique_ptr<ProgramWindows> windows;
    if (plain) {
        AttachPlainWindow(program.hooks(), program, *plain);
    } else {
        windows = std::make_unique<ProgramWindows>(program, shell);
    }
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program,
                     [&program] { program.RequestClose(); });
    // The converter's attachment sets the step; the plain window has none.
    if (!program.hooks().startup.QueryEncoderUnits) {
        program.hooks().startup.QueryEncoderUnits = [] {
            QueryEncoderUnits(platform::ProgramFile(QStringLiteral("libgogo.so")));
        };
    }
    // The media-player interface on the session bus, once the windows are up.
    MprisService mpris(
        program.player(), [&program] { BringMainWindowForward(program); },
        [&program] { program.RequestClose(); });
    mpris.openFile = [&program](const QString& path) {
        if (program.unloaded()) return;
        program.PlayFile(path);
        BringMainWindowForward(program);
    };
    AttachMpris(program.player(), mpris);
    program.Load(arguments);
    if (program.unloaded()) return 0;  // asked to end while starting
    QObject::connect(&handover, &HandoverServer::received, &program,
                     [&program](const HandedCommandLine& line) {
                         TakeHandedCommandLine(program, line);
                     });
    handover.Open();
    QTimer::singleShot(200, &mpris, [&mpris] { mpris.Register(); });
    // What the start-up freed (skin files, decoded images, font lookups)
    // goes back to the system instead of staying resident in the heap.
    QTimer::singleShot(1000, &program, [] { malloc_trim(0); });
    const int status = app.exec();
    program.Unload();  // no-op after a normal end
    return status;
}

}  // namespace quorvex::app
