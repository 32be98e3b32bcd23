// The five toolbar pictures of the playlist window, in the palette's colours.
#pragma once

#include <QIcon>
#include <QPalette>

namespace quorvex::playlist {

// 0..2 the lists A, B, C; 3 the CD browser; 4 the folder browser.
QIcon ToolbarIcon(int button, const QPalette& palette);

}  // namespace quorvex::playlist
