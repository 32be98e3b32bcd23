// The texts of the display panel's labels mainLabel(0..8), written once
// for the player and for the main window's own panel.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::player {

// Status texts of mainLabel(6) for a PlayState (0 is not special here) and
// a PitchMode.
QString StatusWord(int16_t state, int16_t pitchMode);
// "mm:ss" with at least two minute digits; negative input reads as 0.
QString MinutesSeconds(int32_t sec);
// mainLabel(2): the elapsed time (TimeMode 0), or "-" and the remaining
// time (TimeMode 1; a position past the length reads as no time left).
QString TimeLabelText(int32_t sec, int32_t lengthSec, int16_t timeMode);
// "Quorvex  Ver 0.01"; after a playback error "Quorvex  Ver0.01".
QString VersionText(int major, int minor, bool afterError = false);
// mainLabel(8)'s name of a PlayMode 0..3; empty for any other value (the
// label then keeps its text).
QString PlayModeName(int mode);
// The idle text of mainLabel(index) before a track is loaded (the empty
// title lines, "00:00", "---", "STOP", "-----", "SINGLE").
QString IdleLabelText(int index);
// The second title line of a copy with no track: how to add music.
QString AddMusicHint();
// The second title line after a playback error: the file's name and why.
QString MissingFileText(const QString& fileName);
QString UnplayableFileText(const QString& fileName);

}  // namespace quorvex::player
