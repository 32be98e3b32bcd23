// The options window's rules that need no pixels: the texts of its number
// and speed labels, the format list, and the font and folder choosers over
// the shell's dialogs.
#pragma once

#include <QString>

namespace quorvex::platform {
class Shell;
}

namespace quorvex::settings {

class TextBox;

// The word of a rate scroll bar's position: "遅い", "普通", "速い", and
// "激速" at 3 (HScroll5 only reaches it); empty outside 0..3.
QString SpeedWord(int position);
// SubLabel(8) of HScroll1: " なし" at 0, else 2 x position and "秒".
QString IntroStepLabel(int position);
// SubLabel(14) and SubLabel(16): " 130%".
QString PercentLabel(int percent);
// SubLabel(18): "x 2".
QString FactorLabel(int factor);
// SubLabel(12): " 10秒".
QString SecondsLabel(int seconds);
// The ReplayGain pre-amps' labels: "+3 dB", "0 dB", "-6 dB".
QString DecibelLabel(int db);

// The message box of Command3: its title and its lines joined by "\n".
QString FormatListTitle();
QString FormatListText();

// A folder the browser returned, as the text box keeps it: cut at its first
// NUL, with one "/" at its end ("/" stays "/"); empty when none was chosen.
QString ChosenFolderText(const QString& chosen);

// The dialog titles of Command1 and Command5.
QString LyricsFolderTitle();
QString PictureFolderTitle();

// Shows the folder browser and puts a chosen folder into box; a cancelled
// browser leaves it as it was. True when a folder was chosen.
bool ChooseFolderInto(platform::Shell& shell, const QString& title, TextBox& box);

// ChooseFontName: the face name the font dialog confirmed (cut at its first
// NUL), or empty when it was cancelled. Size and style are not kept.
QString ChooseFontName(platform::Shell& shell, const QString& currentFace);
// Command4: a confirmed face name goes into box (whose handler hands it to
// the lyrics displays); a cancelled dialog leaves it. True when one came.
bool ChooseFontInto(platform::Shell& shell, TextBox& box);

}  // namespace quorvex::settings
