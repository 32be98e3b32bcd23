// What the list files say on stderr: a failed write or read names the file
// and the reason in "quorvex.playlist"; a normal start and exit say nothing
// at warning level.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "../support/log_capture.h"
#include "../support/write_failures.h"
#include "fake_player.h"
#include "playlist/playlists.h"

namespace quorvex::playlist {
namespace {

class ListLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lists.setPort(player.port());
        for (int i = 0; i < 200; ++i) lists.AddRow(QString("/music/track%1.mp3").arg(i), 0);
        player.ListChanged = true;
    }
    QString file(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    testing::FakePlayer player;
    Playlists lists;
};

TEST_F(ListLogTest, FailedWritesSayWhichFileAndWhy) {
    struct Case {
        const char* what;
        QString path;
        rlim_t sizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"no folder", file("no/such/folder/Quorvex.m3u"), 0},
        {"below a file", quorvex::testing::PathUnderARegularFile(dir.path()), 0},
        {"disk full", file("Quorvex.m3u"), 1024},
    };
    for (const Case& c : cases) {
        quorvex::testing::LogCapture log;
        {
            std::unique_ptr<quorvex::testing::FileSizeLimit> limit;
            if (c.sizeLimit) limit = std::make_unique<quorvex::testing::FileSizeLimit>(c.sizeLimit);
            EXPECT_FALSE(lists.WriteListFile(c.path)) << c.what;
        }
        ASSERT_EQ(log.warnings().size(), 1) << c.what;
        const quorvex::testing::LogCapture::Message& m = log.messages().back();
        EXPECT_EQ(m.type, QtWarningMsg);
        EXPECT_EQ(m.category, "quorvex.playlist");
        EXPECT_TRUE(m.text.startsWith("cannot write " + c.path + ": ")) << m.text.toStdString();
        EXPECT_GT(m.text.size(), QString("cannot write " + c.path + ": ").size()) << c.what;
    }
}

TEST_F(ListLogTest, UnreadableListFileIsSaid) {
    // A folder where the file should be reads as a failure for root too.
    const QString folder = file("folder.m3u");
    ASSERT_TRUE(QDir().mkpath(folder));
    quorvex::testing::LogCapture log;
    lists.ReadListFile(folder);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings()[0].startsWith("quorvex.playlist: cannot read " + folder))
        << log.warnings()[0].toStdString();
}

TEST_F(ListLogTest, NormalStartAndExitSayNothing) {
    quorvex::testing::LogCapture log;
    ASSERT_TRUE(lists.WriteListFileAtExit(dir.path()));
    Playlists next;
    testing::FakePlayer nextPlayer;
    next.setPort(nextPlayer.port());
    next.ReadListFileAtStart(dir.path());
    EXPECT_EQ(next.rowCount(0), 200);
    next.ReadListFileAtStart(dir.path() + "/none");  // no list file yet: normal
    EXPECT_EQ(log.warnings(), QStringList());
}

}  // namespace
}  // namespace quorvex::playlist
