// The application icon (tools/desktop/icons): the windows', the tray's and
// the desktop entry's. Built into the program, so it shows without an
// installed icon theme.
#pragma once

#include <QIcon>

namespace quorvex::platform {

// The icon at the sizes 16 to 128 pixels (the pictures load when first drawn).
QIcon ApplicationIcon();

}  // namespace quorvex::platform
