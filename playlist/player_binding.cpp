#include "playlist/player_binding.h"

#include <QFile>
#include <memory>

#include "platform/program_folder.h"
#include "playlist/midi_info.h"
#include "playlist/settled_next.h"
#include "playlist/track_advance.h"

namespace quorvex::playlist {

PlayerPort MakePlayerPort(player::Player& p, platform::RandomSource& random) {
    PlayerPort port(p.state(), p.shared());
    port.LoadTrack = [&p] { p.LoadTrack(); };
    port.PlayTrack = [&p] { p.PlayTrack(); };
    port.StopTrack = [&p] { p.StopTrack(); };
    port.Random = [&random] { return random.Rand(); };
    return port;
}

RowOptions RowOptionsOf(player::Player& p) {
    RowOptions o;
    o.tagMode = p.shared().ListType != 0;
    o.estimateFromName = p.options().FormOpt.Check4.ticked();
    o.standardFormat = p.options().FormOpt.Text1.text();
    return o;
}

FileInfoReader DecoderFileInfo(platform::Decoder& decoder) {
    return [&decoder](const QString& path, TagInfo* tag, MpegInfo* info) {
        decoder.getFileInfo(path, tag, info);
    };
}

namespace {

QString ListFilePath() { return platform::WritableFile(QString::fromLatin1(kListFileName)); }

}  // namespace

void AttachPlaylists(player::Hooks& hooks, Playlists& lists, player::Player& p,
                     platform::RandomSource& random) {
    lists.setPort(MakePlayerPort(p, random));
    lists.rowBuilder().setReader(DecoderFileInfo(p.decoder()));
    lists.rowBuilder().setOptions([&p] { return RowOptionsOf(p); });
    lists.setCurDir([&p] { return p.shared().CurDir; });
    player::PlayerCalls& h = hooks.player;
    h.NextTrack = [&lists] { NextTrack(lists); };
    h.PreviousTrack = [&lists] { PreviousTrack(lists); };
    auto settled = std::make_shared<SettledNext>();
    h.SettleNextTrack = [&lists, settled] { return settled->Settle(lists); };
    h.TakeSettledTrack = [&lists, settled](const QString& path) { settled->Take(lists, path); };
    // Any change of the rows may change what comes next.
    for (int k = 0; k < 3; ++k) {
        PlaylistModel* m = &lists.list(k);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, &p,
                         &player::Player::NextTrackMayHaveChanged);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, &p,
                         &player::Player::NextTrackMayHaveChanged);
        QObject::connect(m, &QAbstractItemModel::modelReset, &p,
                         &player::Player::NextTrackMayHaveChanged);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, &p,
                         &player::Player::NextTrackMayHaveChanged);
        QObject::connect(m, &QAbstractItemModel::dataChanged, &p,
                         &player::Player::NextTrackMayHaveChanged);
    }
    h.ListRowCount = [&lists](int list) { return list >= 0 && list <= 2 ? lists.rowCount(list) : 0; };
    h.RemoveRowsOfFile = [&lists](const QString& path) { return lists.RemovePathFromLists(path); };
    h.OpenPlaylistFile = [&lists](const QString& path) { return lists.AppendPlaylistToCurrent(path); };
    h.ReadMidiInfo = [](const QString& path, QString* title, QString* second) {
        const MidiInfo m = ReadMidiInfo(path);
        if (title) *title = m.title;
        if (second) *second = m.copyright;
    };
    hooks.startup.ReadListFile = [&lists] {
        const QString path = ListFilePath();
        if (!QFile::exists(path)) return;
        lists.ReadListFile(path);
        for (int k = 0; k < 3; ++k) lists.BuildRandomOrder(k);
    };
    hooks.shutdown.WriteListFile = [&lists] { lists.WriteListFile(ListFilePath()); };
    QObject::connect(&p, &player::Player::folderContentsChanged, &p, [&lists] {
        if (lists.port().RefreshFolderList) lists.port().RefreshFolderList();
    });
}

void BindSaveDialog(Playlists& lists, platform::Shell& shell) {
    lists.setSaveDialog([&shell](const QString& title, const QString& folder,
                                 const QString& filter) {
        const QString start = folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
        return shell.saveFileDialog(title, start, filter);
    });
}

}  // namespace quorvex::playlist
