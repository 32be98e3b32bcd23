#include "app/program_windows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <functional>

#include "about/about_binding.h"
#include "app/encoder_check.h"
#include "app/program.h"
#include "convert/converter_binding.h"
#include "lyrics/lyrics_binding.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skinned_main_window.h"
#include "mainwindow/tray.h"
#include "platform/random_source.h"
#include "platform/shell.h"
#include "playlist/jump_window.h"
#include "playlist/player_binding.h"
#include "playlist/playlist_window.h"
#include "playlist/playlists.h"
#include "playlist/window_binding.h"
#include "settings/options_binding.h"
#include "sound/sound_binding.h"
#include "tags/cover_art.h"
#include "tags/tag_binding.h"
#include "tags/tag_port.h"
#include "visual/visual_binding.h"

namespace quorvex::app {

struct ProgramWindows::Parts {
    Parts(Program& program, platform::Shell& shell)
        : player(program.player()),
          shell(shell),
          host(player, shell),
          window(player, host),
          view(window),
          tray(player, window),
          visualData(player.decoder()),
          images(visual::LoadVisualImages()),
          visualization(window.Picture1Canvas(), visualData, platform::ProgramRandom(), images),
          lyricsWindow(player, lyrics::MainWindowOf(window)) {}

    // The playlist window (with the jump window it opens), the tag editor
    // and the options window are built when first asked for. Each attaches
    // to hooks of its own; the program's hooks pass their steps on once it
    // exists, so a window never built leaves its settings as they were read.
    playlist::PlaylistWindow& ListWindow();
    tags::FormTag& TagWindow();
    settings::FormOpt& OptionsWindow();
    // A window built late takes the main window's stay-on-top flag and its
    // icon, and hands its keys to the main window.
    void Adopt(player::SecondaryWindow kind, QWidget* w);

    player::Player& player;
    platform::Shell& shell;
    mainwindow::HostAdapter host;
    mainwindow::SkinnedMainWindow window;
    mainwindow::MainViewAdapter view;
    mainwindow::WindowTray tray;
    playlist::Playlists lists;
    visual::DecoderVisualData visualData;
    visual::VisualImages images;
    visual::Visualization visualization;
    lyrics::FormLyrics lyricsWindow;
    std::unique_ptr<sound::Sound> sound;

    player::Hooks listHooks;
    std::unique_ptr<playlist::PlaylistWindow> listWindow;
    std::unique_ptr<playlist::JumpWindow> jumpWindow;
    bool listShown = false;     // the start-up's current-list step has run
    bool drivesFilled = false;  // ... and its CD drive list step

    player::Hooks tagHooks;
    std::unique_ptr<tags::FormTag> tagWindow;
    std::unique_ptr<QStringList> genres;  // from the start-up, for a later build

    player::Hooks optionsHooks;
    std::unique_ptr<settings::FormOpt> options;
};

void ProgramWindows::Parts::Adopt(player::SecondaryWindow kind, QWidget* w) {
    if (window.AlwaysOnTop()) w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    mainwindow::GiveWindowIcon(kind, w);
    window.ForwardKeysFrom(w);
}

playlist::PlaylistWindow& ProgramWindows::Parts::ListWindow() {
    if (listWindow) return *listWindow;
    listWindow =
        std::make_unique<playlist::PlaylistWindow>(lists, playlist::MakeWindowPort(player));
    playlist::AttachPlaylistWindow(listHooks, *listWindow, player, &window);
    Adopt(player::SecondaryWindow::List, listWindow.get());
    jumpWindow = std::make_unique<playlist::JumpWindow>(lists);
    playlist::AttachJumpWindow(listHooks, *jumpWindow, *listWindow);
    Adopt(player::SecondaryWindow::Jump, jumpWindow.get());
    if (listShown) listHooks.startup.ShowCurrentList();
    if (drivesFilled) listHooks.startup.FillCdDriveList();
    return *listWindow;
}

tags::FormTag& ProgramWindows::Parts::TagWindow() {
    if (tagWindow) return *tagWindow;
    tagWindow = std::make_unique<tags::FormTag>(tags::MakeTagEditorPort(player, lists, shell),
                                                player.shared().AppClosing);
    tags::AttachTagEditor(tagHooks, *tagWindow, player, {});
    Adopt(player::SecondaryWindow::Tag, tagWindow.get());
    if (genres) tagHooks.startup.FillGenreList(*genres);
    return *tagWindow;
}

settings::FormOpt& ProgramWindows::Parts::OptionsWindow() {
    if (options) return *options;
    options = settings::AttachOptionsWindow(optionsHooks, player, shell, {});
    Adopt(player::SecondaryWindow::Options, options.get());
    return *options;
}

namespace {

// Runs work once from the event loop after the watched window's first paint.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget& window, std::function<void()> work)
        : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && work_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                auto work = std::move(work_);
                work_ = nullptr;
                work();
            });
        }
        return false;
    }

  private:
    std::function<void()> work_;
};

// Lets pending events run every 40 ms of a long add while no playlist
// window (which shows the progress) exists.
void LetEventsRunWhileAdding(playlist::Playlists& lists) {
    lists.setProgress([last = qint64{0}](int) mutable {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - last < 40) return;
        last = now;
        QCoreApplication::processEvents();
    });
}

// A window built late: its own shutdown steps run once it exists.
void ForwardShutdown(player::Hooks& hooks, const player::Hooks& own, std::function<bool()> built) {
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [built, &own] {
        if (built()) own.shutdown.HideSecondaryWindows();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [built, &own] {
        if (built()) own.shutdown.UnloadSecondaryWindows();
    });
}

}  // namespace

ProgramWindows::ProgramWindows(Program& program, platform::Shell& shell)
    : parts_(std::make_unique<Parts>(program, shell)) {
    Parts& s = *parts_;
    player::Player& p = s.player;
    player::Hooks& hooks = program.hooks();
    // Each window or subsystem sets the hook entries it serves; the order of
    // the steps is app::Program's, not the order of these calls.
    mainwindow::AttachMainWindow(hooks, p, s.window, s.view);
    mainwindow::AttachTray(hooks, p, s.tray);
    playlist::AttachPlaylists(hooks, s.lists, p, platform::ProgramRandom());
    playlist::BindSaveDialog(s.lists, shell);
    LetEventsRunWhileAdding(s.lists);
    {
        // Built at start when it shows, or when it holds something the
        // player reads: the CD list as the current play source, or a
        // remembered drive (filled at start); else at first use.
        player::AddLazyWindow(
            hooks.windows, player::SecondaryWindow::List, [&s] { return &s.ListWindow(); },
            [&s]() -> QWidget* { return s.listWindow.get(); });
        player::AddLazyWindow(
            hooks.windows, player::SecondaryWindow::Jump,
            [&s] {
                s.ListWindow();
                return s.jumpWindow.get();
            },
            [&s]() -> QWidget* { return s.jumpWindow.get(); });
        const player::Hooks& own = s.listHooks;
        hooks.startup.ShowCurrentList = [&s, &p] {
            s.listShown = true;
            const player::SharedState& sh = p.shared();
            if (s.listWindow || sh.ListWindowShown || p.state().CurrentListNo == 3 ||
                !sh.CdDriveLetter.isEmpty()) {
                // A first build runs the step itself.
                if (s.listWindow) {
                    s.listHooks.startup.ShowCurrentList();
                } else {
                    s.ListWindow();
                }
            }
        };
        hooks.startup.FillCdDriveList = [&s] {
            s.drivesFilled = true;
            if (s.listWindow) s.listHooks.startup.FillCdDriveList();
        };
        hooks.startup.ShowListWindow = [&s] {
            s.ListWindow();
            s.listHooks.startup.ShowListWindow();
        };
        ForwardShutdown(hooks, own, [&s] { return s.listWindow != nullptr; });
    }
    {
        player::AddLazyWindow(
            hooks.windows, player::SecondaryWindow::Tag, [&s] { return &s.TagWindow(); },
            [&s]() -> QWidget* { return s.tagWindow.get(); });
        const player::Hooks& own = s.tagHooks;
        hooks.startup.FillGenreList = [&s](const QStringList& names) {
            s.genres = std::make_unique<QStringList>(names);
            if (s.tagWindow) s.tagHooks.startup.FillGenreList(names);
        };
        hooks.windows.RefreshStreamInfo = [&s] {
            if (s.tagWindow) s.tagHooks.windows.RefreshStreamInfo();
        };
        ForwardShutdown(hooks, own, [&s] { return s.tagWindow != nullptr; });
    }
    visual::AttachVisualization(hooks, s.visualization, s.window.Picture1Canvas(), p);
    lyrics::AttachLyricsWindow(hooks, s.lyricsWindow, p);
    s.window.ForwardKeysFrom(&s.lyricsWindow);
    s.sound = sound::AttachSound(hooks, p, s.window);
    sound::AttachOutputDevice(hooks, p, *s.sound, s.window, shell);
    about::AttachAboutBox(hooks, s.images.Picture3, s.window, shell,
                          [&s](QWidget* box) { s.window.ForwardKeysFrom(box); });
    convert::AttachConverter(hooks, p, shell, s.window, [] { return LoadEncoder(); });
    // Last: the window, when built, shows what the handlers set above leave
    // in the options.
    {
        player::AddLazyWindow(
            hooks.windows, player::SecondaryWindow::Options, [&s] { return &s.OptionsWindow(); },
            [&s]() -> QWidget* { return s.options.get(); });
        // Built once the main window has painted: what the player reads of
        // the options lives in the settings objects, the window only shows it.
        new AfterFirstPaint(s.window, [&s] { s.OptionsWindow(); });
        const player::Hooks& own = s.optionsHooks;
        ForwardShutdown(hooks, own, [&s] { return s.options != nullptr; });
    }

    // The cover art in the skin's art rectangle (Disp DispE): looked up
    // while the skin has one, at each load, track change and skin change.
    auto showArt = [&s, &p] {
        const QString& file = p.state().CurrentFile;
        s.window.ShowArt(s.window.Layout().art.used() && !file.isEmpty()
                             ? tags::FindCoverArt(p.decoder(), file).image
                             : QImage());
    };
    QObject::connect(&p, &player::Player::tagInfoChanged, &s.window, showArt);
    QObject::connect(&p, &player::Player::tagInfoCleared, &s.window, showArt);
    QObject::connect(&s.window, &mainwindow::SkinnedMainWindow::skinLoaded, &s.window, showArt);

    QObject::connect(&s.window, &mainwindow::SkinnedMainWindow::closed, &program,
                     [&program] { program.RequestClose(); });
}

ProgramWindows::~ProgramWindows() = default;

}  // namespace quorvex::app
