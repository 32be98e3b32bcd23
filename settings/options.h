// The option controls of the secondary windows, as plain objects (see
// option_controls.h). The windows show these objects; ReadSettings fills
// them at start and WriteSettings reads them back at exit. A control's
// initial value here is also its default in the settings file (the table
// of keys in settings_keys.cpp reads it from a default Options).
#pragma once

#include <QString>
#include <array>

#include "settings/option_controls.h"

namespace quorvex::settings {

// The options window FormOpt.
struct OptionsWindow {
    WindowModel window;
    // Display page.
    CheckBox Check7{0};           // "操作ﾊﾟﾈﾙﾓｰﾄﾞ" control-panel mode (PanelMode)
    CheckBox Check1{0};           // "ﾀｲﾄﾙｱﾆﾒｰｼｮﾝ" title animation (AnimeMode)
    ScrollBar HScroll7{0, 2, 0};  // title animation rate (AnimeTime)
    CheckBox Check2{0};  // "ｵｼﾛ･ｽﾍﾟｸﾄﾗﾑｱﾅﾗｲｻﾞ" analyser (SpeanaMode)
    ScrollBar HScroll5{0, 3, 0};             // visualization rate (SpeanaTime)
    ScrollBar HScroll1{0, 5, 0};             // mode rotation step (SpeanaIntro / 2)
    OptionGroup FftOption{{0, 1, 2, 3}, 0};  // Rectangle, Hanning, Hamming, Blackman (Fft)
    // Lyrics page.
    CheckBox Check8{1};                       // "歌詞表示" show lyrics (DispLyrics)
    CheckBox Check11{0};                      // "自動OPEN/CLOSE" (LyricsSelf)
    CheckBox Check9{0};                       // "Lyrics3優先" (LyricsMain)
    CheckBox Check10{0};                      // "ｶﾗｵｹﾀｸﾞ無効" (TimeTag)
    ScrollBar HScroll6{0, 2, 1};              // lyrics rate (LyricsTime)
    OptionGroup LineOption{{0, 1, 3, 5}, 5};  // lines shown (LyricsLine)
    TextBox fontLabel{QStringLiteral("ＭＳ Ｐゴシック")};  // lyrics font (Lyrics/Font)
    TextBox LyricsDir;                                     // lyrics folder
    TextBox BmpDir;                                        // picture folder
    // Playback page.
    OptionGroup hukaOption{{0, 1, 2}, 0};  // quality: high, medium, low (Quality)
    ScrollBar HScroll2{101, 500, 130};     // high pitch percent (HiPitch)
    ScrollBar HScroll3{20, 99, 80};        // low pitch percent (LowPitch)
    ScrollBar HScroll8{2, 5, 2};           // double speed factor (not stored)
    CheckBox Check5{0};                    // "ｲﾝﾄﾛ再生：" intro play (IntroPlay)
    ScrollBar HScroll4{5, 60, 10};         // intro seconds (IntroTime)
    OptionGroup VolOption{{0, 1}, 0};      // master volume, all devices (Volume)
    // ReplayGain: 0 off, 1 track, 2 album (ReplayGain); the pre-amps in dB
    // for files with a gain (ReplayGainPreamp) and without one
    // (ReplayGainFallback).
    OptionGroup GainOption{{0, 1, 2}, 0};
    ScrollBar GainPreamp{-12, 12, 0};
    ScrollBar GainFallback{-12, 12, 0};
    // Extended page.
    CheckBox Check6{0};   // remove from the playlist on a playback error (DelList)
    CheckBox Check14{0};  // playlist in tag-information mode, restart needed (ListType)
    CheckBox Check4{0};   // estimate tags with the standard format (ListTypeS)
    CheckBox Check3{0};   // allow renaming from tags (ReName)
    TextBox Text1{QStringLiteral("(*N) *T")};  // standard file-name format (ReNameS)
    // Scale of the program's windows, applied at the next start: 0 the
    // screen's own, 1 to 3 that many times (SkinScale).
    OptionGroup ScaleOption{{0, 1, 2, 3}, 0};
    // Preset-name boxes graText(1..4); entry 0 does not exist.
    std::array<TextBox, 5> graText{
        TextBox{}, TextBox{QStringLiteral("ROCK")}, TextBox{QStringLiteral("POPS")},
        TextBox{QStringLiteral("LIGHT")}, TextBox{QStringLiteral("BGM")}};
    // The output device of the tracks played next: "" automatic, else an
    // engine library's device id ("pulse:<sink>", "alsa:<device>")
    // (OutputDevice).
    TextBox OutputDevice;
};

// The equaliser window FormGra.
struct EqualizerWindow {
    WindowModel window;
    // Band sliders: -12 at the top to +12 at the bottom; the gain is minus
    // ten times the value, in tenths of a dB.
    std::array<ScrollBar, 10> VScroll{
        ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0},
        ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0},
        ScrollBar{-12, 12, 0}, ScrollBar{-12, 12, 0}};
    CheckBox Check4{0};  // "ｲｺﾗｲｻﾞを有効にする" equaliser on (EqMode)
    std::array<QString, 5> geLabel{QStringLiteral("FLAT"), QStringLiteral("ROCK"),
                                   QStringLiteral("POPS"), QStringLiteral("LIGHT"),
                                   QStringLiteral("BGM")};
};

// One list view PlayView(k) of the playlist window.
struct PlayViewLayout {
    // Widths of columns 1..5 (title, artist, album, time, path) at [0..4].
    std::array<double, 5> columnWidth{162, 113, 162, 40, 300};
    // The file-name layout: only the path column shows.
    bool fileNameLayout = false;
};

// The playlist window FormList.
struct PlaylistWindow {
    WindowModel window{0, 0, 5175, 6015, false};
    std::array<PlayViewLayout, 3> PlayView;
    // Items 0..3 of the sort menu menuSort.
    std::array<bool, 4> sortMenuVisible{true, true, true, true};
    // The folder browser's folder (Dir1); empty until set.
    QString browserFolder;
};

struct Options {
    OptionsWindow FormOpt;
    EqualizerWindow FormGra;
    PlaylistWindow FormList;
    WindowModel FormLyrics{0, 0, 4500, 3000, false};
    WindowModel FormTag;
};

}  // namespace quorvex::settings
