// The program as the desktop knows it: the media types its desktop entry
// (tools/desktop/quorvex.desktop) offers to open, which the media-player
// interface reports as well.
#pragma once

#include <QStringList>

namespace quorvex::app {

QStringList DesktopMimeTypes();

}  // namespace quorvex::app
