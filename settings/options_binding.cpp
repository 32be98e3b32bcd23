#include "settings/options_binding.h"

#include "player/player.h"
#include "settings/options.h"
#include "settings/output_choice_row.h"
#include "settings/window_dock.h"

namespace quorvex::settings {

std::unique_ptr<FormOpt> AttachOptionsWindow(player::Hooks& hooks, player::Player& p,
                                             platform::Shell& shell,
                                             const std::function<void(QWidget*)>& forwardKeys) {
    OptionsWindow& fo = p.options().FormOpt;
    auto window = std::make_unique<FormOpt>(fo, shell, p.shared().AppClosing);
    FormOpt& w = *window;
    w.AddExtendedRow(new OutputChoiceRow(fo.OutputDevice, {}, &w));
    player::AddWindow(hooks.windows, player::SecondaryWindow::Options, &w);
    if (forwardKeys) forwardKeys(&w);
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&w, &fo] {
        // A window never shown keeps the place it was read with.
        if (w.Placed()) SavePlace(w, fo.window);
        w.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&w] { w.close(); });
    return window;
}

}  // namespace quorvex::settings
