#include "tags/tag_binding.h"

#include "settings/window_dock.h"

namespace quorvex::tags {

void AttachTagEditor(player::Hooks& hooks, FormTag& w, player::Player& p,
                     const std::function<void(QWidget*)>& forwardKeys) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::Tag, &w);
    if (forwardKeys) forwardKeys(&w);
    hooks.startup.FillGenreList = [&w, &p](const QStringList& names) {
        w.SetGenres(names);
        // The settings reader has run: the window takes its place.
        settings::RestorePlace(w, p.options().FormTag);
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
        settings::SavePlace(w, p.options().FormTag);
        w.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&w] { w.close(); });
}

}  // namespace quorvex::tags
