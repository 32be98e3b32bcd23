// Every place where the program's core calls into a window or subsystem
// that lives elsewhere, grouped by purpose. The player owns the one Hooks
// object; each window or subsystem has one Attach… function that sets the
// entries it serves (see ARCHITECTURE.md). An empty entry does nothing (or
// the stated default), so the program runs before every window exists.
//   startup, shutdown  the steps of the two sequences, run in their order by
//                      app::Program (app/program.cpp)
//   player             what the player asks of others: MIDI titles, playlist
//                      rows and advance, CD tracks (its news are signals)
//   ticks              the work of the timers other subsystems own
//   windows            what the main window asks of the other windows
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QWidget;

namespace quorvex::player {

// Windows besides the main window.
enum class SecondaryWindow { List, Lyrics, Options, Equalizer, Tag, Converter, About, Jump };
// Every kind, for the services that go over all the windows.
inline constexpr SecondaryWindow kSecondaryWindows[] = {
    SecondaryWindow::List,      SecondaryWindow::Lyrics, SecondaryWindow::Options,
    SecondaryWindow::Equalizer, SecondaryWindow::Tag,    SecondaryWindow::Converter,
    SecondaryWindow::About,     SecondaryWindow::Jump};

// Start-up, in sequence order.
struct StartupSteps {
    std::function<void()> StripCaption;  // frameless window (skin draws all)
    std::function<void()> LoadSkin;
    std::function<void()> SetUpMixer;  // opens the mixer, draws the volume bar
    std::function<void()> BuildSkinMenu;
    // Reads Quorvex.m3u (rows, ListPos) and builds the random orders.
    std::function<void()> ReadListFile;
    std::function<void()> ShowCurrentList;  // playlist window shows list CurrentListNo
    std::function<void()> InitVisualization;
    std::function<void()> DisableMp3Encoding;                     // libgogo.so missing
    std::function<void()> QueryEncoderUnits;                      // libgogo.so present
    std::function<void(const QStringList& names)> FillGenreList;  // genres 0..255
    std::function<void()> FillCdDriveList;
    // Final step: showing the windows, or going to the tray.
    std::function<void()> ShowMainWindow;
    std::function<void()> ShowListWindow;
    std::function<void()> ArrangeLyrics;
    std::function<void()> SetWindowOrder;  // main window to the top, not moved
    std::function<void()> StartInTray;     // as the skin's tray button
};

// Shut-down, in sequence order.
struct ShutdownSteps {
    // Each secondary window hides (and hands its geometry to the settings
    // writer) here; several windows share the step through AddStep.
    std::function<void()> HideSecondaryWindows;
    std::function<void()> HideMainWindow;
    std::function<void()> CloseHelp;
    std::function<void()> WriteListFile;  // only when ListChanged
    std::function<void()> UnloadSecondaryWindows;
    std::function<void()> CloseMixer;  // only when MixerHandle is non-zero
};

// What the player asks of the other subsystems: answers it needs and the
// work they provide. Its news are signals of player::Player.
struct PlayerCalls {
    // ReadMidiInfo: title text and second text of a MIDI file.
    std::function<void(const QString& path, QString* title, QString* second)> ReadMidiInfo;

    // Playlists: removes every row whose path cell equals path; true when
    // any row went. The row count of list 0..2.
    std::function<bool(const QString& path)> RemoveRowsOfFile;
    std::function<int(int list)> ListRowCount;
    // A playlist file named on the command line: its rows join the play
    // source list; the path of the first of them, "" when none was added.
    std::function<QString(const QString& path)> OpenPlaylistFile;
    // Track advance: the playback monitor's advance and the transport's
    // next and previous commands.
    std::function<void()> NextTrack;
    std::function<void()> PreviousTrack;
    // The gapless advance: the path of the row NextTrack would play, settled
    // ahead ("" when none; the same answer while nothing it depends on
    // changed). Once that file is heard, TakeSettledTrack makes it the
    // current track (positions, CurrentFile, TrackFromList) without a load.
    std::function<QString()> SettleNextTrack;
    std::function<void(const QString& path)> TakeSettledTrack;

    // Whether a CD track path names a track on its disc (media control).
    // Unset: the device or image part of the path must exist.
    std::function<bool(const QString& path)> CdTrackExists;

    // Lets pending window events run once. Unset: processEvents().
    std::function<void()> LetEventsRun;
};

// Timer ticks owned by other subsystems (the player connects the timers).
// Each does nothing until its subsystem attaches.
struct TimerTicks {
    std::function<void()> Visualization = [] {};   // Timer2
    std::function<void()> TitleAnimation = [] {};  // Timer3
    std::function<void()> Lyrics = [] {};          // Timer6
    std::function<void()> EncodeProgress = [] {};  // Timer7
};

// What the main window asks of the other windows. Each does nothing (or
// finds no window) until the window that serves it attaches.
struct WindowServices {
    // The window of a kind, built at this call when it is built on first
    // use; nullptr when no window of the kind is attached.
    std::function<QWidget*(SecondaryWindow)> Window = [](SecondaryWindow) -> QWidget* {
        return nullptr;
    };
    // The window of a kind only when it exists already (never builds one):
    // for the services that go over all the windows.
    std::function<QWidget*(SecondaryWindow)> Existing = [](SecondaryWindow) -> QWidget* {
        return nullptr;
    };
    // Shows the converter or the about box modally.
    std::function<void(SecondaryWindow)> ShowModal = [](SecondaryWindow) {};
    // The tag editor's stream information refresh.
    std::function<void()> RefreshStreamInfo = [] {};
    // The lyrics-window arranger with its forcing argument.
    std::function<void(bool force)> ArrangeLyrics = [](bool) {};
    // Clears the lyrics window's picture and empties its text box.
    std::function<void()> ClearLyricsWindow = [] {};
    // Tray icon.
    std::function<void()> MinimiseToTray = [] {};
    std::function<void()> RestoreFromTray = [] {};
    std::function<void()> RemoveTrayIcon = [] {};
    // The lyrics window's colour step (StepLyricsColors) the settings reader
    // runs: adds 1 to LyricsColor(0), 7 going back to 0, and applies the
    // scheme. Unset: only the number steps.
    std::function<void()> StepLyricsColors;
};

struct Hooks {
    StartupSteps startup;
    ShutdownSteps shutdown;
    PlayerCalls player;
    TimerTicks ticks;
    WindowServices windows;
};

// Adds work to a step several windows share: what was there runs first.
inline void AddStep(std::function<void()>& step, std::function<void()> work) {
    if (!step) {
        step = std::move(work);
        return;
    }
    step = [first = std::move(step), then = std::move(work)] {
        first();
        then();
    };
}

// Registers a secondary window so the main window can find it.
inline void AddWindow(WindowServices& services, SecondaryWindow kind, QWidget* window) {
    services.Window = [kind, window, others = std::move(services.Window)](SecondaryWindow w) {
        return w == kind ? window : others(w);
    };
    services.Existing = [kind, window, others = std::move(services.Existing)](SecondaryWindow w) {
        return w == kind ? window : others(w);
    };
}

// Registers a window built on first use: build makes it (once) and returns
// it, existing returns it or nullptr while it has not been built.
inline void AddLazyWindow(WindowServices& services, SecondaryWindow kind,
                          std::function<QWidget*()> build, std::function<QWidget*()> existing) {
    services.Window = [kind, build = std::move(build), others = std::move(services.Window)](
                          SecondaryWindow w) { return w == kind ? build() : others(w); };
    services.Existing = [kind, existing = std::move(existing),
                         others = std::move(services.Existing)](SecondaryWindow w) {
        return w == kind ? existing() : others(w);
    };
}

// Registers the modal form of a window (the converter, the about box).
inline void AddModal(WindowServices& services, SecondaryWindow kind, std::function<void()> show) {
    services.ShowModal = [kind, show = std::move(show),
                          others = std::move(services.ShowModal)](SecondaryWindow w) {
        if (w == kind) {
            show();
        } else {
            others(w);
        }
    };
}

}  // namespace quorvex::player
