#include "playlist/window_binding.h"

#include <cmath>

#include "platform/program_folder.h"

namespace quorvex::playlist {

WindowPort MakeWindowPort(player::Player& p) {
    player::SharedState& sh = p.shared();
    WindowPort w(sh);
    w.KeyUp = [&sh] { sh.KeyLatch = false; };
    w.programFolder = platform::ProgramFolder();
    return w;
}

void ApplyLayout(PlaylistWindow& window, player::Player& p) {
    const auto& views = p.options().FormList.PlayView;
    std::array<std::array<int, 5>, 3> widths{};
    bool fileNameLayout = true;
    for (size_t k = 0; k < 3; ++k) {
        fileNameLayout = fileNameLayout && views[k].fileNameLayout;
        for (size_t c = 0; c < 5; ++c) {
            widths[k][c] = static_cast<int>(std::floor(views[k].columnWidth[c]));
        }
    }
    window.ApplyColumnWidths(widths, fileNameLayout);
    window.ShowFolder(p.options().FormList.browserFolder);
}

void AttachPlaylistWindow(player::Hooks& hooks, PlaylistWindow& window, player::Player& p) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::List, &window);
    hooks.startup.ShowCurrentList = [&window, &p] {
        const settings::WindowModel& g = p.options().FormList.window;
        window.setGeometry(g.left / settings::kTwipsPerPixel, g.top / settings::kTwipsPerPixel,
                           g.width / settings::kTwipsPerPixel, g.height / settings::kTwipsPerPixel);
        ApplyLayout(window, p);
        window.ShowCurrentList();
    };
    hooks.startup.ShowListWindow = [&window] { window.show(); };
    hooks.startup.FillCdDriveList = [&window, &p] {
        if (CdBrowser* cd = window.cdBrowser()) cd->FillDrives(p.shared().CdDriveLetter);
    };
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&window, &p] {
        // The list window's state as the settings writer reads it.
        auto& list = p.options().FormList;
        const QRect g = window.geometry();
        list.window = {g.x() * settings::kTwipsPerPixel, g.y() * settings::kTwipsPerPixel,
                       g.width() * settings::kTwipsPerPixel, g.height() * settings::kTwipsPerPixel,
                       window.isVisible()};
        const int current = p.state().CurrentListNo;
        if (current >= 0 && current <= 2 && !list.PlayView[current].fileNameLayout) {
            const std::array<int, 5> widths = window.columnWidths();
            for (int c = 0; c < 5; ++c) list.PlayView[current].columnWidth[c] = widths[c];
        }
        window.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&window] { window.close(); });
}

}  // namespace quorvex::playlist
