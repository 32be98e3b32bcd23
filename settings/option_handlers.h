// The change and click handlers of the option controls that apply an
// option at once: timer intervals, the analyser switch and window function,
// the playback quality, the pitch values, the preset names and the
// equaliser. Installed once at start, before ReadSettings, so that reading
// a value runs the same handler a user's change runs. The options window
// adds its label texts on top.
#pragma once

namespace quorvex::player {
class Player;
}

namespace quorvex::settings {

void InstallOptionHandlers(player::Player& player);

// Timer intervals for the rate scroll bars' positions.
int AnimationInterval(int position);      // HScroll7: Timer3
int VisualizationInterval(int position);  // HScroll5: Timer2
int LyricsInterval(int position);         // HScroll6: Timer6

}  // namespace quorvex::settings
