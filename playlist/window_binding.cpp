#include "playlist/window_binding.h"

#include <cmath>

#include "platform/loudness_dialog.h"
#include "platform/program_folder.h"
#include "platform/window_placement.h"
#include "settings/window_dock.h"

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

void PlaceListWindow(PlaylistWindow& window, const settings::WindowModel& g,
                     const QWidget* beside, const std::vector<platform::Rect>& screens) {
    const int t = settings::kTwipsPerPixel;
    platform::Rect r{g.left / t, g.top / t, g.width / t, g.height / t};
    if (r.w <= 0 || r.h <= 0) {
        r.w = window.width();
        r.h = window.height();
    }
    // The size first, then the frame's place (a resize after the move
    // would make the point the client area's).
    window.resize(r.w, r.h);
    if (settings::RestoreDock(window, g, beside)) return;
    const std::vector<platform::Rect> others = platform::OtherWindowFrames(window);
    const bool covered = beside != nullptr && platform::TitleCovered(r, {platform::FrameOf(*beside)});
    if ((g.left == 0 && g.top == 0 && beside != nullptr) || covered) {
        // No remembered position, or one under the main window: beside it
        // and apart from the others, room left for the window manager's
        // frame (not known before the first show).
        const platform::Rect placed = platform::PlaceApart(
            platform::FrameOf(*beside), r.w + kFrameAllowance.w, r.h + kFrameAllowance.h, others,
            screens);
        window.move(placed.x, placed.y);
    } else {
        r = platform::BringOntoScreens(r, screens);
        window.move(r.x, r.y);
    }
    platform::MarkPlaced(window);
}

void AttachPlaylistWindow(player::Hooks& hooks, PlaylistWindow& window, player::Player& p,
                          const QWidget* beside) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::List, &window);
    window.ScanLoudness = [&window, &p](const QStringList& paths) {
        platform::StartLoudnessScan(&window, p.decoder(), paths, true);
    };
    hooks.startup.ShowCurrentList = [&window, &p, beside] {
        PlaceListWindow(window, p.options().FormList.window, beside, platform::AvailableScreens());
        ApplyLayout(window, p);
        window.ShowCurrentList();
        window.MarkNowPlaying();
    };
    hooks.startup.ShowListWindow = [&window] { window.show(); };
    // The lists' now-playing mark follows the track.
    QObject::connect(&p, &player::Player::trackChanged, &window,
                     [&window] { window.MarkNowPlaying(); });
    hooks.startup.FillCdDriveList = [&window, &p] {
        if (CdBrowser* cd = window.cdBrowser()) cd->FillDrives(p.shared().CdDriveLetter);
    };
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&window, &p] {
        // The list window's state as the settings writer reads it.
        auto& list = p.options().FormList;
        const QRect g = window.geometry();
        list.window = {platform::FrameX(window) * settings::kTwipsPerPixel,
                       platform::FrameY(window) * settings::kTwipsPerPixel,
                       g.width() * settings::kTwipsPerPixel, g.height() * settings::kTwipsPerPixel,
                       window.isVisible()};
        settings::SaveDock(window, list.window);
        const int current = p.state().CurrentListNo;
        if (current >= 0 && current <= 2 && !list.PlayView[current].fileNameLayout) {
            const std::array<int, 5> widths = window.columnWidths();
            for (int c = 0; c < 5; ++c) list.PlayView[current].columnWidth[c] = widths[c];
        }
        window.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&window] { window.close(); });
}

void AttachJumpWindow(player::Hooks& hooks, JumpWindow& jump, PlaylistWindow& window) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::Jump, &jump);
    QObject::connect(&window, &PlaylistWindow::jumpRequested, &jump, [&jump] { jump.Open(); });
    QObject::connect(&jump, &JumpWindow::rowChosen, &window, [&window](int list, int row) {
        if (window.currentView() != list + 1) window.SwitchView(list + 1);
        ListView* v = window.PlayView(list);
        const QModelIndex at = v->model()->index(row, 0);
        if (at.isValid()) {
            v->setCurrentIndex(at);
            v->scrollTo(at);
        }
        window.lists().PlayRow(row);
    });
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&jump] { jump.hide(); });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&jump] { jump.close(); });
}

}  // namespace quorvex::playlist
