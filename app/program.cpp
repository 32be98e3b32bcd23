#include "app/program.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <exception>

#include "app/command_line.h"
#include "app/log.h"
#include "platform/program_folder.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "settings/option_handlers.h"

namespace quorvex::app {

using platform::ProgramFile;
using platform::ProgramFolder;

Program::Program(platform::Decoder& decoder, platform::MediaControl& mci, player::MainView& view,
                 QObject* parent)
    : QObject(parent), player_(decoder, mci, view, options_) {
    settings::InstallOptionHandlers(player_);
}

// One step of a sequence: a failure (an exception escaping the step) is
// logged and the next step runs.
void Program::Step(const char* name, const std::function<void()>& work) {
    stepLog_ << QString::fromLatin1(name);
    try {
        work();
    } catch (const std::exception& e) {
        qCWarning(lcApp, "step %s failed: %s", name, e.what());
    } catch (...) {
        qCWarning(lcApp, "step %s failed", name);
    }
}

void Program::Hook(const char* name, const std::function<void()>& hook) {
    Step(name, [&] {
        if (hook) hook();
    });
}

void Program::RequestClose() {
    if (loading_) {
        // A modal message of a start-up step would hold the sequence up:
        // close it so the sequence ends and the shut-down follows.
        closePending_ = true;
        auto* closer = new QTimer(this);
        connect(closer, &QTimer::timeout, this, [this, closer] {
            if (!loading_) {
                closer->deleteLater();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        closer->start(50);
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
    }
    Unload();
    QCoreApplication::quit();
}

void Program::Load(const QStringList& arguments) {
    loading_ = true;
    const player::StartupSteps& start = hooks().startup;
    auto& st = player_.state();
    auto& sh = player_.shared();
    auto& dec = player_.decoder();
    // A relative path on the command line names a file of the folder the
    // program was started from.
    const QString startFolder = QDir::currentPath();
    Step("current folder", [] { QDir::setCurrent(ProgramFolder()); });
    Hook("strip caption", start.StripCaption);
    Step("shared flags", [&] {
        sh.MediaFilter = QString::fromUtf8(player::kMediaFilter);
        sh.AppClosing = false;
        sh.ListChanged = false;
    });
    Step("vbmp3_init", [&] { dec.init(); });
    Step("ReadSettings", [&] {
        settings::ReadSettings(player_, settings::SettingsPath(),
                               settings::SettingsHooks{hooks().windows.StepLyricsColors});
    });
    Hook("LoadSkin", start.LoadSkin);
    Hook("mixer", start.SetUpMixer);
    Hook("BuildSkinMenu", start.BuildSkinMenu);
    Step("decoder options", [&] {
        dec.setKaraokeUse(1);
        dec.setNotTagLyricsLine(0);
        dec.useAtMarkTag(1);
        dec.setSeekPlay(1);
    });
    Hook("list file", start.ReadListFile);
    Hook("current list", start.ShowCurrentList);
    Hook("InitVisualization", start.InitVisualization);
    Step("help file", [&] { helpFile_ = ProgramFile(QStringLiteral("Quorvex.html")); });
    Step("encoder", [&] {
        if (!QFileInfo::exists(ProgramFile(QStringLiteral("libgogo.so")))) {
            if (start.DisableMp3Encoding) start.DisableMp3Encoding();
        } else if (start.QueryEncoderUnits) {
            start.QueryEncoderUnits();
        }
    });
    Step("genre list", [&] {
        if (!start.FillGenreList) return;
        QStringList names;
        for (int32_t n = 0; n <= 255; ++n) {
            char name[128] = {};
            dec.getGenre(n, name, sizeof name);
            names << CutAtNul(ReadField(name, sizeof name));
        }
        start.FillGenreList(names);
    });
    Hook("CD drives", start.FillCdDriveList);
    Step("stopped", [&] { st.PlayState = player::kStopped; });
    bool tray = false;
    Step("command line", [&] {
        if (!arguments.isEmpty()) {
            tray = RunCommandLine(arguments, startFolder);
        } else if (!st.CurrentFile.isEmpty()) {
            st.TrackFromList = 0;
            player_.LoadTrack();
        } else {
            player_.ShowVersionText(false);
            player_.ShowAddMusicHint();
        }
    });
    if (!tray) {
        Hook("show main window", start.ShowMainWindow);
        Step("show list window", [&] {
            if (sh.ListWindowShown && start.ShowListWindow) start.ShowListWindow();
        });
        Hook("ArrangeLyrics", start.ArrangeLyrics);
        Hook("SetWindowOrder", start.SetWindowOrder);
    } else {
        Hook("tray", start.StartInTray);
    }
    loading_ = false;
    if (closePending_) Unload();
}

bool Program::RunCommandLine(const QStringList& arguments, const QString& startFolder,
                             bool keepTrack) {
    const int result = ParseCommandLine(arguments, player_, startFolder);
    if (keepTrack && result % 10 != 1) {
        OpenNamedList();
        return result / 10 % 10 == 1;
    }
    LoadNamedFile(result % 10 == 1);
    return result / 10 % 10 == 1;
}

void Program::PlayFile(const QString& path) {
    if (unloaded_) return;
    player_.state().CurrentFile = path;
    LoadNamedFile(true);
}

void Program::OpenNamedList() {
    // A playlist file or an album's cue sheet named there (as a file manager
    // hands one over) joins the play source list, and its first row becomes
    // the track. A disc image's cue sheet adds no row and stays the file.
    QString& file = player_.state().CurrentFile;
    const auto& openList = hooks().player.OpenPlaylistFile;
    if (openList && (file.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive) ||
                     file.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive) ||
                     file.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))) {
        const QString first = openList(file);
        if (!first.isEmpty()) file = first;
    }
}

void Program::LoadNamedFile(bool play) {
    OpenNamedList();
    player_.LoadTrack();
    if (play) {
        player_.state().TrackFromList = 1;
        player_.PlayTrack();
    }
}

void Program::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    const player::ShutdownSteps& stop = hooks().shutdown;
    auto& sh = player_.shared();
    auto& dec = player_.decoder();
    Hook("hide windows", stop.HideSecondaryWindows);
    Hook("hide main window", stop.HideMainWindow);
    Step("current folder", [] { QDir::setCurrent(ProgramFolder()); });
    Step("close engines", [&] {
        player_.mci().sendString(QStringLiteral("stop MediaFile"));
        player_.mci().sendString(QStringLiteral("close MediaFile"));
        dec.close();
        dec.free();
    });
    Hook("close help", stop.CloseHelp);
    Step("WriteSettings", [&] { settings::WriteSettings(player_, settings::SettingsPath()); });
    Step("list file", [&] {
        if (sh.ListChanged && stop.WriteListFile) stop.WriteListFile();
    });
    Step("unload windows", [&] {
        sh.AppClosing = true;
        if (stop.UnloadSecondaryWindows) stop.UnloadSecondaryWindows();
    });
    Step("mixer", [&] {
        if (sh.MixerHandle != 0 && stop.CloseMixer) stop.CloseMixer();
    });
    auto& t = player_.timers();
    for (QTimer* timer :
         {&t.Timer1, &t.Timer2, &t.Timer3, &t.Timer4, &t.Timer5, &t.Timer6, &t.Timer7}) {
        timer->stop();
    }
}

}  // namespace quorvex::app
