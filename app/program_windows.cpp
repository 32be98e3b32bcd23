#include "app/program_windows.h"

#include <QApplication>

#include "about/form_info.h"
#include "app/program.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/program_folder.h"
#include "platform/random_source.h"
#include "platform/shell.h"
#include "playlist/player_binding.h"
#include "playlist/playlist_window.h"
#include "playlist/playlists.h"
#include "playlist/track_advance.h"
#include "visual/visualization.h"

namespace quorvex::app {

namespace {

// Wave and spectrum data for the display, fetched from the decoder.
class DecoderVisualData final : public visual::VisualDataSource {
  public:
    explicit DecoderVisualData(platform::Decoder& decoder) : decoder_(decoder) {}
    void GetWave(int32_t* left, int32_t* right) override { decoder_.getWave(left, right); }
    void GetSpectrum(int32_t* left, int32_t* right) override { decoder_.getSpectrum(left, right); }

  private:
    platform::Decoder& decoder_;
};

QString ListFilePath() {
    return platform::ProgramFile(QString::fromLatin1(playlist::kListFileName));
}

}  // namespace

struct ProgramWindows::Parts {
    Parts(Program& program, platform::Shell& shell)
        : player(program.player()),
          playerAdapter(player),
          host(player, shell),
          window(playerAdapter, host),
          view(window),
          listWindow(lists, playlist::MakeWindowPort(player)),
          visualData(player.decoder()),
          images(visual::LoadVisualImages()),
          visualization(window.Picture1Canvas(), visualData, platform::ProgramRandom(), images) {}

    player::Player& player;
    mainwindow::PlayerAdapter playerAdapter;
    mainwindow::HostAdapter host;
    mainwindow::SkinnedMainWindow window;
    mainwindow::MainViewAdapter view;
    playlist::Playlists lists;
    playlist::PlaylistWindow listWindow;
    DecoderVisualData visualData;
    visual::VisualImages images;
    visual::Visualization visualization;
};

ProgramWindows::ProgramWindows(Program& program, platform::Shell& shell)
    : parts_(std::make_unique<Parts>(program, shell)) {
    Parts& s = *parts_;
    player::Player& p = s.player;
    p.setView(s.view);
    mainwindow::InstallMainWindowHooks(p, s.window);
    playlist::BindPlaylists(s.lists, p, platform::ProgramRandom());
    playlist::BindSaveDialog(s.lists, shell);
    s.playerAdapter.nextTrack = [&s] { playlist::NextTrack(s.lists); };
    s.playerAdapter.previousTrack = [&s] { playlist::PreviousTrack(s.lists); };
    s.window.ForwardKeysFrom(&s.listWindow);

    s.host.windows = [&s](mainwindow::SecondaryWindow w) -> QWidget* {
        return w == mainwindow::SecondaryWindow::List ? &s.listWindow : nullptr;
    };
    s.host.showModal = [&s, &shell](mainwindow::SecondaryWindow w) {
        if (w != mainwindow::SecondaryWindow::About) return;
        about::FormInfo info(s.images.Picture3, &s.window);
        info.openUrl = [&shell](const QString& url) { return shell.openUrl(url); };
        s.window.ForwardKeysFrom(&info);
        info.exec();
    };
    // The caption (the task bar's text) follows the track; the tray tip
    // comes with the tray icon.
    p.hooks().UpdateTrayTip = [&s](const QString& title, const QString& artist) {
        s.window.setWindowTitle(title.isEmpty() && artist.isEmpty()
                                    ? QStringLiteral("Quorvex")
                                    : title + QStringLiteral("／") + artist);
    };
    p.hooks().VisualizationTick = [&s] {
        visual::TickInput in;
        in.viewType = s.player.shared().ViewType;
        in.playState = s.player.state().PlayState;
        in.speed = s.player.options().FormOpt.HScroll5.value();
        s.visualization.Tick(in);
    };

    StartupHooks& h = program.hooks();
    h.LoadSkin = [&s] { s.window.LoadSkin(s.player.shared().SkinName); };
    h.BuildSkinMenu = [&s] { s.window.BuildSkinMenu(); };
    h.ReadListFile = [&s] {
        const QString path = ListFilePath();
        if (!QFile::exists(path)) return;
        s.lists.ReadListFile(path);
        for (int k = 0; k < 3; ++k) s.lists.BuildRandomOrder(k);
    };
    h.ShowCurrentList = [&s] {
        const settings::WindowModel& g = s.player.options().FormList.window;
        s.listWindow.setGeometry(
            g.left / settings::kTwipsPerPixel, g.top / settings::kTwipsPerPixel,
            g.width / settings::kTwipsPerPixel, g.height / settings::kTwipsPerPixel);
        playlist::ApplyLayout(s.listWindow, s.player);
        s.listWindow.ShowCurrentList();
    };
    h.InitVisualization = [&s] {
        visual::Visualization::PreparePicture(s.window.Picture1Canvas());
        s.visualization.InitVisualization();
    };
    h.ShowMainWindow = [&s] { s.window.show(); };
    h.ShowListWindow = [&s] { s.listWindow.show(); };
    h.SetWindowOrder = [&s] { s.window.raise(); };
    h.StartInTray = [&s] { s.host.MinimiseToTray(); };

    h.HideSecondaryWindows = [&s] {
        // The list window's state as the settings writer reads it.
        auto& list = s.player.options().FormList;
        const QRect g = s.listWindow.geometry();
        list.window = {g.x() * settings::kTwipsPerPixel, g.y() * settings::kTwipsPerPixel,
                       g.width() * settings::kTwipsPerPixel, g.height() * settings::kTwipsPerPixel,
                       s.listWindow.isVisible()};
        const int current = s.player.state().CurrentListNo;
        if (current >= 0 && current <= 2 && !list.PlayView[current].fileNameLayout) {
            const std::array<int, 5> widths = s.listWindow.columnWidths();
            for (int c = 0; c < 5; ++c) list.PlayView[current].columnWidth[c] = widths[c];
        }
        s.listWindow.hide();
    };
    h.FillCdDriveList = [&s] {
        if (playlist::CdBrowser* cd = s.listWindow.cdBrowser())
            cd->FillDrives(s.player.shared().CdDriveLetter);
    };
    h.HideMainWindow = [&s] { s.window.hide(); };
    h.WriteListFile = [&s] { s.lists.WriteListFile(ListFilePath()); };
    h.UnloadSecondaryWindows = [&s] { s.listWindow.close(); };

    QObject::connect(&s.window, &mainwindow::SkinnedMainWindow::closed, &program,
                     [&program] { program.RequestClose(); });
}

ProgramWindows::~ProgramWindows() = default;

}  // namespace quorvex::app
