// One write of the settings file, the list file or a playlist file through
// the program's own code, to be killed while it runs (protocol in
// write_helper.h):
//   write_helper_qt ini <Quorvex.ini>    read it, change a few values, write
//   write_helper_qt list <Quorvex.m3u>   read it, add rows, write
//   write_helper_qt playlist <x.m3u>     rows added, saved as list ListA
#include <QCoreApplication>
#include <QString>
#include <string>

#include "player/player.h"
#include "playlist/playlists.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/killsafety/write_helper.h"
#include "tests/playlist/fake_player.h"

namespace {

using namespace quorvex;

void AddRows(playlist::Playlists& lists, int count) {
    for (int i = 0; i < count; ++i) {
        lists.AddRow(QString::asprintf("/music/新しい/track%04d.mp3", i), i % 3);
    }
}

int Run(const std::string& kind, const QString& target) {
    killsafety::WriteReport report;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player(decoder, mci, view, options);
    playlist::testing::FakePlayer listPlayer;
    playlist::Playlists lists;
    lists.setPort(listPlayer.port());
    if (kind == "ini") {
        settings::InstallOptionHandlers(player);
        settings::ReadSettings(player, target);
        player.state().PlayMode = 2;
        player.state().CurrentFile = QString::fromUtf8("/music/新しい曲.mp3");
        player.shared().CurDir = QStringLiteral("/music/new/");
        view.position = {120, 340};
    } else if (kind == "list") {
        lists.ReadListFile(target);
        AddRows(lists, 300);
    } else if (kind == "playlist") {
        AddRows(lists, 900);
    } else {
        return 2;
    }

    report.Ready();
    bool ok = false;
    if (kind == "ini") {
        settings::WriteSettings(player, target);
        ok = true;  // a failed write shows as the old file left
    } else if (kind == "list") {
        ok = lists.WriteListFile(target);
    } else {
        ok = lists.WritePlaylistFile(target, 0);
    }
    return report.Done(ok);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QCoreApplication app(argc, argv);
    return Run(argv[1], QString::fromLocal8Bit(argv[2]));
}
