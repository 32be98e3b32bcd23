// The main window's timers, all on the UI thread. The player switches them;
// the subsystems connect their tick work through PlayerHooks.
//   Timer1 1000 ms playback monitor     Timer2 80 ms visualization frame
//   Timer3  400 ms title animation      Timer4 2000 ms end of visualization
//   Timer5 1000 ms play retry (busy)    Timer6 250 ms lyrics frame
//   Timer7  500 ms encoding progress
#pragma once

#include <QTimer>

namespace quorvex::player {

struct PlayerTimers {
    PlayerTimers() {
        Timer1.setInterval(1000);
        Timer2.setInterval(80);
        Timer3.setInterval(400);
        Timer4.setInterval(2000);
        Timer5.setInterval(1000);
        Timer6.setInterval(250);
        Timer7.setInterval(500);
    }
    QTimer Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7;
};

}  // namespace quorvex::player
