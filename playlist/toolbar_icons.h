// The five toolbar pictures of the playlist window, drawn at run time.
#pragma once

#include <QIcon>

namespace quorvex::playlist {

// 0..2 the lists A, B, C; 3 the CD browser; 4 the folder browser.
QIcon ToolbarIcon(int button);

}  // namespace quorvex::playlist
