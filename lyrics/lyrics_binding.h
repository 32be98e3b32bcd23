// Attaches the lyrics subsystem to the running player: the search at each
// load, the window and the skin panel (arranging, clearing, the Timer6
// tick, the colour step the settings reader runs), the lyrics options'
// window part (display, open/close by itself, line count, font), and the
// window's start-up and shut-down steps.
#pragma once

#include "lyrics/form_lyrics.h"
#include "player/hooks.h"

namespace quorvex::mainwindow {
class SkinnedMainWindow;
}

namespace quorvex::lyrics {

// The lyrics window's view of the skinned main window.
FormLyrics::MainWindow MainWindowOf(mainwindow::SkinnedMainWindow& window);

void AttachLyricsWindow(player::Hooks& hooks, FormLyrics& window, player::Player& player);

}  // namespace quorvex::lyrics
