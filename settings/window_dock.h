// A window's docked arrangement between its model and the screen: kept in
// the model when the settings are written, brought back at the window's
// first placing.
#pragma once

#include <QWidget>

#include "platform/window_placement.h"
#include "settings/option_controls.h"

namespace quorvex::settings {

// The window's docked state into g, as it stands now.
inline void SaveDock(const QWidget& window, WindowModel& g) {
    const std::optional<QPoint> at = platform::DockOffset(window);
    g.docked = at.has_value();
    g.dockX = at ? at->x() : 0;
    g.dockY = at ? at->y() : 0;
}

// A window docked when the settings were written goes back docked to the
// anchor; false when it was not (or that place is off the screens).
inline bool RestoreDock(QWidget& window, const WindowModel& g, const QWidget* anchor) {
    return g.docked && anchor != nullptr && anchor != &window &&
           platform::RestoreDocked(window, *anchor, {g.dockX, g.dockY});
}

// The window's frame place (in twips) and docked state into g.
inline void SavePlace(const QWidget& window, WindowModel& g) {
    g.left = platform::FrameX(window) * kTwipsPerPixel;
    g.top = platform::FrameY(window) * kTwipsPerPixel;
    SaveDock(window, g);
}

// A window's place from g: docked to the anchor as it was, beside the
// anchor when g keeps no place, else at g's frame place.
inline void RestorePlace(QWidget& window, const WindowModel& g) {
    const int x = g.left / kTwipsPerPixel, y = g.top / kTwipsPerPixel;
    const QWidget* anchor = platform::Anchor();
    if (RestoreDock(window, g, anchor)) return;
    if (x == 0 && y == 0 && anchor != nullptr) {
        platform::PlaceFirstTime(window, *anchor);
    } else {
        platform::RestoreFrame(window, x, y, anchor);
    }
}

}  // namespace quorvex::settings
