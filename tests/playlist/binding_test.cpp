// The playlists bound to the real player over the fake engines: the
// player's own monitor advancing through a list, a failed file leaving the
// lists, and rows built through the decoder in tag mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/random_source.h"
#include "player/player.h"
#include "playlist/player_binding.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

class BindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "binding_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    BindingTest() : player(decoder, mci, view, options) {
        player.hooks().LetEventsRun = [] {};
        BindPlaylists(lists, player, random);
    }
    QString track(const QString& name) {
        const QString path = dir.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        decoder.tracks[path] = fakes::FakeTrack{};
        return path;
    }

    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    platform::RandomSource random{7};
    Playlists lists;
};

TEST_F(BindingTest, PlayersMonitorAdvancesThroughTheList) {
    const QStringList files = {track("1.mp3"), track("2.mp3"), track("3.mp3")};
    for (const QString& f : files) lists.AddRow(f, 0);
    player.state().PlayMode = 2;
    lists.PlayRow(1);
    ASSERT_EQ(player.state().PlayState, 1);
    QStringList seen{player.state().CurrentFile};
    decoder.stateResult = 0;  // every track ends at the next tick
    for (int i = 0; i < 3; ++i) {
        player.PlaybackMonitorTick();
        seen << player.state().CurrentFile;
    }
    EXPECT_EQ(seen, QStringList({files[1], files[2], files[0], files[1]}));
    EXPECT_EQ(player.state().ListPos[0], 1);
}

TEST_F(BindingTest, FailedFileLeavesEveryList) {
    options.FormOpt.Check6.setValue(1);
    const QString good = track("good.mp3");
    const QString missing = dir.path() + "/missing.mp3";
    lists.AddRow(missing, 0);
    lists.AddRow(good, 0);
    lists.AddRow(missing, 2);
    lists.PlayRow(0);
    EXPECT_EQ(player.state().PlayState, 3);
    EXPECT_EQ(lists.rowCount(0), 1);
    EXPECT_EQ(lists.list(0).path(0), good);
    EXPECT_EQ(lists.rowCount(2), 0);
    EXPECT_TRUE(player.shared().ListChanged);
}

TEST_F(BindingTest, TagModeRowsAskTheDecoder) {
    player.shared().ListType = 1;
    lists.AddRow("/nowhere/a.mp3", 1);
    lists.AddRow("/nowhere/b.cda", 1);
    EXPECT_EQ(decoder.count("getFileInfo"), 1);
    EXPECT_EQ(lists.list(1).cell(0, kColTitle), "- no title -");
    player.shared().ListType = 0;
    options.FormOpt.Check4.setValue(1);
    options.FormOpt.Text1.setText("*N - *T");
    lists.AddRow("/m/Band - Song.mp3", 1);
    EXPECT_EQ(lists.list(1).cell(2, kColArtist), "Band");
    EXPECT_EQ(lists.list(1).cell(2, kColTitle), "Song");
}

}  // namespace
}  // namespace quorvex::playlist
