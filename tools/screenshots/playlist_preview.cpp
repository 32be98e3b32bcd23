// Shows the playlist window in each of its views (lists A, B, C in the tag
// layout and the file-name layout, the CD browser over a generated disc
// image, the folder browser) and saves OUT_DIR/playlist_<view>.png.
// Usage: quorvex_playlist_preview OUT_DIR
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "platform/window_placement.h"
#include "playlist/playlist_window.h"
#include "playlist/window_binding.h"
#include "tools/screenshots/preview_shots.h"

using namespace quorvex::playlist;

namespace {

struct State {
    State() {
        state.FileType = 3;
        state.PlayMode = 2;
    }
    quorvex::player::PlayerState state;
    quorvex::player::SharedState shared;
};

PlayerPort PortOf(State& s) { return PlayerPort(s.state, s.shared); }

using quorvex::shots::Save;
using quorvex::shots::Settle;

// A rectangle of the screen (under a window system), else the window itself.
bool SaveScreen(QWidget& w, const QRect& area, const QString& path) {
    Settle(300);
    QPixmap shot;
    if (QGuiApplication::platformName() == "xcb") {
        const QRect r = area.adjusted(-4, -4, 4, 4);
        shot = w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    } else {
        shot = w.grab();
    }
    const bool ok = shot.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

void Touch(const QString& path, const QByteArray& bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_playlist_preview OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir tmp;
    const QString music = tmp.path() + QString::fromUtf8("/音楽");
    for (const char* name : {"01 朝の歌.mp3", "02 Blue Train.mp3", "03 夜想曲.mid", "Mix.m3u",
                             "intro.wav"}) {
        Touch(music + '/' + QString::fromUtf8(name));
    }
    Touch(music + "/Live/x.mp3");
    // A two-track disc image for the CD browser.
    Touch(tmp.path() + "/disc.bin", QByteArray(213 * 2352, '\0'));
    const QString cue = tmp.path() + "/disc.cue";
    Touch(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 01 00:01:25\n");

    State s;
    Playlists lists;
    lists.setPort(PortOf(s));
    lists.rowBuilder().setOptions([] { return RowOptions{true, false, {}}; });
    struct Row {
        const char *title, *artist, *album, *time;
    };
    const Row rows[] = {{"夜明けのテスト曲", "Quorvex アンサンブル", "はじまり", "04:05"},
                        {"Blue Train", "The Samples", "Stations", "03:12"},
                        {"- no title -", "- no name -", "----", ""},
                        {"夜想曲", "-----------", "----", "----"},
                        {"Long Road Home", "The Samples", "Stations", "101:07"}};
    std::vector<PlaylistRow> a;
    int i = 0;
    for (const Row& r : rows) {
        PlaylistRow row;
        row.cells = {QString::fromUtf8(r.title), QString::fromUtf8(r.artist),
                     QString::fromUtf8(r.album), QString::fromUtf8(r.time),
                     music + QStringLiteral("/track%1.mp3").arg(++i)};
        a.push_back(row);
    }
    lists.list(0).appendRows(a);
    lists.list(1).appendRows({a[1], a[4]});

    s.shared.CurDir = music;
    s.shared.ListWindowShown = true;
    WindowPort wp(s.shared);
    wp.programFolder = tmp.path();
    CdPort cd = DefaultCdPort();
    cd.drives = [] { return std::vector<std::string>{}; };
    PlaylistWindow window(lists, wp, cd);
    window.ApplyColumnWidths({{{162, 113, 162, 40, 300}, {162, 113, 162, 40, 300},
                               {162, 113, 162, 40, 300}}},
                             false);
    window.resize(520, 360);
    window.ShowCurrentList();
    window.show();
    bool ok = true;
    window.PlayView(0)->setCurrentIndex(window.PlayView(0)->model()->index(0, 0));
    window.listPressed();
    // The fifth row plays (bold); the time column holds "101:07" whole.
    s.state.CurrentFile = lists.list(0).path(4);
    s.state.ListPos[0] = 4;
    window.MarkNowPlaying();
    ok = Save(window, out + "/playlist_list_a.png") && ok;
    // The list's pop-up menu over the second row.
    {
        ListView* v = window.PlayView(0);
        const QPoint at = v->visualRect(v->model()->index(1, 0)).center();
        window.listContextMenu()->popup(v->viewport()->mapToGlobal(at));
        Settle(300);
        const QRect r = window.frameGeometry().united(window.listContextMenu()->geometry());
        ok = SaveScreen(window, r, out + "/playlist_context_menu.png") && ok;
        window.listContextMenu()->close();
    }
    window.SwitchView(2);
    ok = Save(window, out + "/playlist_list_b.png") && ok;
    window.SwitchView(3);
    ok = Save(window, out + "/playlist_list_c_empty.png") && ok;
    window.cdBrowser()->FillDrives(cue);
    window.cdBrowser()->ChooseDrive();
    window.SwitchView(4);
    ok = Save(window, out + "/playlist_cd.png") && ok;
    window.SwitchView(5);
    window.folderBrowser()->SetFolder(music);
    ok = Save(window, out + "/playlist_folder.png") && ok;

    // The file-name layout: only the path column shows.
    lists.rowBuilder().setOptions([] { return RowOptions{}; });
    lists.list(2).clear();
    lists.DropItems({music}, 2);
    window.ApplyColumnWidths({}, true);
    window.ShowCurrentList();
    window.SwitchView(3);
    s.state.CurrentListNo = 2;
    s.state.CurrentFile = lists.list(2).path(1);
    s.state.ListPos[2] = 1;
    window.MarkNowPlaying();
    ok = Save(window, out + "/playlist_file_name_layout.png") && ok;

    // First opening (no remembered position): beside a stand-in for the
    // main window, below it, on the same screen.
    QWidget mainWindow(nullptr, Qt::FramelessWindowHint);
    mainWindow.setStyleSheet("background: #1c202c;");
    mainWindow.setGeometry(40, 20, 320, 128);
    mainWindow.show();
    window.hide();
    window.resize(345, 401);
    PlaceListWindow(window, quorvex::settings::WindowModel{}, &mainWindow,
                    quorvex::platform::AvailableScreens());
    window.show();
    Settle(400);
    ok = SaveScreen(window, mainWindow.frameGeometry().united(window.frameGeometry()),
                    out + "/playlist_beside_main.png") &&
         ok;
    return ok ? 0 : 1;
}
