#include "tags/tag_binding.h"

#include "platform/window_placement.h"
#include "settings/window_dock.h"

namespace quorvex::tags {

void AttachTagEditor(player::Hooks& hooks, FormTag& w, player::Player& p,
                     const std::function<void(QWidget*)>& forwardKeys) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::Tag, &w);
    if (forwardKeys) forwardKeys(&w);
    hooks.startup.FillGenreList = [&w, &p](const QStringList& names) {
        w.SetGenres(names);
        // The settings reader has run: the window takes its place.
        const settings::WindowModel& g = p.options().FormTag;
        const int x = g.left / settings::kTwipsPerPixel, y = g.top / settings::kTwipsPerPixel;
        const QWidget* anchor = platform::Anchor();
        if (settings::RestoreDock(w, g, anchor)) {
            // docked to the main window when the settings were written
        } else if (x == 0 && y == 0 && anchor != nullptr) {
            platform::PlaceFirstTime(w, *anchor);
        } else {
            platform::RestoreFrame(w, x, y, anchor);
        }
    };
    // An open editor follows the current track.
    QObject::connect(&p, &player::Player::tagInfoChanged, &w, [&w] {
        if (w.isVisible()) w.Refresh();
    });
    QObject::connect(&p, &player::Player::tagInfoCleared, &w, [&w] {
        if (w.isVisible()) w.Clear();
    });
    hooks.windows.RefreshStreamInfo = [&w] { w.Refresh(); };
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&w, &p] {
        settings::WindowModel& g = p.options().FormTag;
        g.left = platform::FrameX(w) * settings::kTwipsPerPixel;
        g.top = platform::FrameY(w) * settings::kTwipsPerPixel;
        settings::SaveDock(w, g);
        w.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&w] { w.close(); });
}

}  // namespace quorvex::tags
