#include "app/program_windows.h"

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
#include "playlist/player_binding.h"
#include "playlist/jump_window.h"
#include "playlist/playlist_window.h"
#include "playlist/playlists.h"
#include "playlist/window_binding.h"
#include "settings/options_binding.h"
#include "tags/cover_art.h"
#include "tags/tag_binding.h"
#include "tags/tag_port.h"
#include "sound/sound_binding.h"
#include "visual/visual_binding.h"

namespace quorvex::app {

struct ProgramWindows::Parts {
    Parts(Program& program, platform::Shell& shell)
        : player(program.player()),
          host(player, shell),
          window(player, host),
          view(window),
          tray(player, window),
          listWindow(lists, playlist::MakeWindowPort(player)),
          jumpWindow(lists),
          tagWindow(tags::MakeTagEditorPort(player, lists, shell), player.shared().AppClosing),
          visualData(player.decoder()),
          images(visual::LoadVisualImages()),
          visualization(window.Picture1Canvas(), visualData, platform::ProgramRandom(), images),
          lyricsWindow(player, lyrics::MainWindowOf(window)) {}

    player::Player& player;
    mainwindow::HostAdapter host;
    mainwindow::SkinnedMainWindow window;
    mainwindow::MainViewAdapter view;
    mainwindow::WindowTray tray;
    playlist::Playlists lists;
    playlist::PlaylistWindow listWindow;
    playlist::JumpWindow jumpWindow;
    tags::FormTag tagWindow;
    visual::DecoderVisualData visualData;
    visual::VisualImages images;
    visual::Visualization visualization;
    lyrics::FormLyrics lyricsWindow;
    std::unique_ptr<sound::Sound> sound;
    std::unique_ptr<settings::FormOpt> options;
};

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
    playlist::AttachPlaylistWindow(hooks, s.listWindow, p, &s.window);
    s.window.ForwardKeysFrom(&s.listWindow);
    playlist::AttachJumpWindow(hooks, s.jumpWindow, s.listWindow);
    s.window.ForwardKeysFrom(&s.jumpWindow);
    tags::AttachTagEditor(hooks, s.tagWindow, p, [&s](QWidget* w) { s.window.ForwardKeysFrom(w); });
    visual::AttachVisualization(hooks, s.visualization, s.window.Picture1Canvas(), p);
    lyrics::AttachLyricsWindow(hooks, s.lyricsWindow, p);
    s.window.ForwardKeysFrom(&s.lyricsWindow);
    s.sound = sound::AttachSound(hooks, p, s.window);
    sound::AttachOutputDevice(hooks, p, *s.sound, s.window, shell);
    about::AttachAboutBox(hooks, s.images.Picture3, s.window, shell,
                          [&s](QWidget* box) { s.window.ForwardKeysFrom(box); });
    convert::AttachConverter(hooks, p, shell, s.window, [] { return LoadEncoder(); });
    // Last: the window shows what the handlers set above leave in the options.
    s.options = settings::AttachOptionsWindow(hooks, p, shell,
                                              [&s](QWidget* w) { s.window.ForwardKeysFrom(w); });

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
