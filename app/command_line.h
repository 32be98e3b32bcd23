// ParseCommandLine: the command line as separate arguments. An argument is
// option text when it begins with "/" or "-", names no existing file or
// folder, and holds nothing but "/", "-", blanks, the letters p, t and m (any
// case) and digits; it is read character by character: "p" plays, "m" +
// digit 0..3 sets the play mode (other digits leave it, a non-digit reads as
// 0, an "m" at the end of its argument is ignored), "t" starts in the tray,
// any other character is ignored. Every other argument is a path; the first
// one is the file path (double quotes dropped; blanks trimmed at both ends
// when options follow), made absolute against the folder the program was
// started from.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvex::player {
class Player;
}

namespace quorvex::app {

// Units digit 1: play the loaded file; tens digit 1: start in the tray.
// A path found becomes CurrentFile (and means play); a mode option sets
// PlayMode and its name in mainLabel(8). startFolder is the current folder
// at the program's start (start-up later makes the program folder current).
int ParseCommandLine(const QStringList& arguments, player::Player& player,
                     const QString& startFolder);

}  // namespace quorvex::app
