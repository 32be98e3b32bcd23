// ParseCommandLine: the command line as separate arguments. An argument
// that begins with "/" or "-", holds no further "/" and no ".", and names
// no existing file or folder is option text, read character by character: "p" plays, "m" + digit
// 0..3 sets the play mode (other digits leave it, a non-digit reads as 0, an "m" at the end of its
// argument is ignored), "t" starts in the tray, any other character is ignored. The first other
// argument is the file path (double quotes dropped; blanks trimmed at both ends when options
// follow).
#pragma once

#include <QStringList>

namespace quorvex::player {
class Player;
}

namespace quorvex::app {

// Units digit 1: play the loaded file; tens digit 1: start in the tray.
// A path found becomes CurrentFile (and means play); a mode option sets
// PlayMode and its name in mainLabel(8).
int ParseCommandLine(const QStringList& arguments, player::Player& player);

}  // namespace quorvex::app
