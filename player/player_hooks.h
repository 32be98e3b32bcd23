// The places where the player calls into subsystems that live elsewhere
// (lyrics, tag editor, playlists, tray, visualization, converter, menus).
// Each subsystem sets its entries when it is created; an empty entry is a
// no-op (or the stated default), so the player runs before they all exist.
#pragma once

#include <QString>
#include <functional>

namespace quorvex::player {

struct PlayerHooks {
    // Lyrics (sets LyricsPresent) and the lyrics panel / window.
    std::function<void()> FindLyrics;
    std::function<void()> ArrangeLyrics;
    std::function<void()> HideLyricsWindow;
    // Clears the lyrics pictures of the lyrics window and the main window.
    std::function<void()> ClearLyricsPictures;

    // Tag editor.
    std::function<bool()> TagWindowVisible;
    std::function<void()> RefreshTagWindow;
    std::function<void()> ClearTagWindow;

    // The window caption and tray tip (UpdateTrayTip).
    std::function<void(const QString& title, const QString& artist)> UpdateTrayTip;

    // ReadMidiInfo: title text and second text of a MIDI file.
    std::function<void(const QString& path, QString* title, QString* second)> ReadMidiInfo;

    // Playlists: removes every row whose path cell equals path; true when
    // any row went. The row count of list 0..2.
    std::function<bool(const QString& path)> RemoveRowsOfFile;
    std::function<int(int list)> ListRowCount;
    // Track advance (playback monitor's advance rule).
    std::function<void()> NextTrack;
    // The converter's hand-back when its decoding ended (monitor rule):
    // CurrentFile becomes the converter's source. Then the playlist
    // window's folder file list is refreshed.
    std::function<void()> ConversionDone;
    std::function<void()> RefreshFolderList;

    // Whether a CD track path names a track on its disc (media control).
    // Unset: the device or image part of the path must exist.
    std::function<bool(const QString& path)> CdTrackExists;

    // Timer ticks owned by other subsystems.
    std::function<void()> VisualizationTick;   // Timer2
    std::function<void()> TitleAnimationTick;  // Timer3
    std::function<void()> LyricsTick;          // Timer6
    std::function<void()> EncodeProgressTick;  // Timer7

    // Main menu check marks and enabled states (menuMain(index)).
    std::function<void(int index, bool checked)> SetMenuChecked;
    std::function<void(int index, bool enabled)> SetMenuEnabled;

    // Lets pending window events run once. Unset: processEvents().
    std::function<void()> LetEventsRun;
};

}  // namespace quorvex::player
