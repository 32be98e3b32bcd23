// The loudness scan of a whole list: the playlist window's menu item, the
// grouping of its rows into albums by tag and folder, the progress dialog
// and its cancel button, over the real decoder library and files made by
// ffmpeg at test time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "fake_player.h"
#include "platform/loudness_dialog.h"
#include "platform/loudness_scan.h"
#include "playlist/playlist_window.h"
#include "tests/spine/real_media.h"

namespace quorvex::playlist {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(LoudnessGroups, RowsShareAnAlbumByTagAndFolder) {
    const QMap<QString, QString> albums{{"/m/a/1.flac", "X"}, {"/m/a/2.flac", "X"}, {"/m/b/3.flac", "X"},
                                        {"/m/a/4.flac", ""},  {"/m/a/5.flac", "Y"}, {"/m/a/6.flac", " X "}};
    const auto albumOf = [&](const QString& p) { return albums.value(p); };
    const std::vector<platform::LoudnessGroup> g = platform::GroupByAlbum(
        {"/m/a/1.flac", "/m/b/3.flac", "/m/a/4.flac", "/m/a/2.flac", "/m/a/1.flac", "/m/a/5.flac", "/m/a/6.flac", ""},
        albumOf);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].paths, QStringList({"/m/a/1.flac", "/m/a/2.flac", "/m/a/6.flac"}));  // once each
    EXPECT_TRUE(g[0].album);
    EXPECT_EQ(g[1].paths, QStringList({"/m/b/3.flac"}));  // same album, other folder
    EXPECT_TRUE(g[1].album);
    EXPECT_EQ(g[2].paths, QStringList({"/m/a/4.flac"}));  // no album: alone, track values only
    EXPECT_FALSE(g[2].album);
    EXPECT_EQ(g[3].paths, QStringList({"/m/a/5.flac"}));
}

class LoudnessMenu : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "loudness_menu_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        QString why;
        decoder = quorvex::testing::InitRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        lists.setPort(player.port());
        WindowPort wp(player.shared);
        wp.programFolder = dir.path();
        window = std::make_unique<PlaylistWindow>(lists, wp);
        window->ScanLoudness = [this](const QStringList& paths) {
            dialog = platform::StartLoudnessScan(window.get(), *decoder, paths, true);
        };
        window->ShowCurrentList();
    }
    // A tone at `amp` in FLAC, with its album tag when given.
    QString Flac(const QString& rel, double amp, const QString& album) {
        const QString path = dir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                         QStringLiteral("sine=f=440:d=3,volume=%1").arg(amp), "-ac", "2"};
        if (!album.isEmpty()) args << "-metadata" << "album=" + album;
        args << "-c:a" << "flac" << path;
        EXPECT_EQ(QProcess::execute("ffmpeg", args), 0);
        return path;
    }
    void AddRow(const QString& path) {
        PlaylistRow row;
        row.cells[kColPath] = path;
        lists.list(0).appendRow(row);
    }
    ReplayGainInfo Gain(const QString& path) {
        ReplayGainInfo rg{};
        decoder->getReplayGain(path, &rg);
        return rg;
    }
    // Waits for the dialog to close itself; false after 30 s.
    bool WaitClosed() {
        QPointer<platform::LoudnessDialog> d = dialog;
        for (int i = 0; i < 3000 && d && d->isVisible(); ++i) QTest::qWait(10);
        return !d || !d->isVisible();
    }

    QTemporaryDir dir;
    testing::FakePlayer player;
    Playlists lists;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    std::unique_ptr<PlaylistWindow> window;
    platform::LoudnessDialog* dialog = nullptr;
};

TEST_F(LoudnessMenu, ScansTheShownListAlbumByAlbum) {
    const QString a1 = Flac("one/a1.flac", 0.5, "Album"), a2 = Flac("one/a2.flac", 0.25, "Album");
    const QString b = Flac("two/b.flac", 0.25, "Album"), c = Flac("one/c.flac", 0.25, "");
    QAction* item = window->menuLoudness;
    EXPECT_EQ(item->text(), U("リストの音量を解析"));
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());  // an empty list
    for (const QString& p : {a1, a2, b, c}) AddRow(p);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(window->menuBar()->actions().contains(item));

    item->trigger();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->button()->text(), U("キャンセル"));
    EXPECT_EQ(dialog->bar()->maximum(), 1000);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(WaitClosed());

    const ReplayGainInfo g1 = Gain(a1), g2 = Gain(a2), gb = Gain(b), gc = Gain(c);
    for (const ReplayGainInfo& g : {g1, g2, gb}) EXPECT_EQ(g.flags, 0x0F);
    EXPECT_EQ(gc.flags, VBMP3_RG_TRACK_GAIN | VBMP3_RG_TRACK_PEAK);  // no album tag
    // 0.5 against 0.25: 6 dB apart as tracks, one album gain between.
    EXPECT_NEAR(g2.trackGain - g1.trackGain, 602, 15);
    EXPECT_EQ(g1.albumGain, g2.albumGain);
    EXPECT_LT(g1.albumGain, g2.trackGain);
    EXPECT_GT(g1.albumGain, g1.trackGain);
    EXPECT_EQ(g1.albumPeak, g1.trackPeak);  // the louder one's
    // The same album tag in another folder is another album.
    EXPECT_EQ(gb.albumGain, gb.trackGain);

    // Other views hide it; a cleared list disables it.
    window->SwitchView(5);
    EXPECT_FALSE(item->isVisible());
    window->SwitchView(1);
    window->doClear();
    EXPECT_FALSE(item->isEnabled());
}

// Cancel stops the scan after the file being measured: fewer files get
// tags, the dialog closes, and a second cancel does no harm.
TEST_F(LoudnessMenu, CancelStopsTheScan) {
    QStringList files;
    for (int i = 0; i < 24; ++i) files << Flac(QStringLiteral("c/%1.flac").arg(i), 0.3, "");
    for (const QString& f : files) AddRow(f);
    int written = -1;
    bool cancelled = false;
    window->menuLoudness->trigger();
    ASSERT_TRUE(dialog);
    QObject::connect(dialog, &platform::LoudnessDialog::scanned, [&](int w, int, bool c) {
        written = w;
        cancelled = c;
    });
    dialog->button()->click();
    dialog->button()->click();
    EXPECT_FALSE(dialog->button()->isEnabled());
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(cancelled);
    EXPECT_LT(written, 24);
    int tagged = 0;
    for (const QString& f : files) tagged += Gain(f).flags != 0;
    EXPECT_EQ(tagged, written);
}

// A file that cannot be measured is said in the dialog, which stays open.
TEST_F(LoudnessMenu, FilesThatGetNothingAreCounted) {
    const QString good = Flac("g.flac", 0.3, "");
    const QString bad = dir.path() + "/bad.flac";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("fLaC not really");
    f.close();
    AddRow(good);
    AddRow(bad);
    window->menuLoudness->trigger();
    ASSERT_TRUE(dialog);
    QPointer<platform::LoudnessDialog> d = dialog;
    for (int i = 0; i < 3000 && d && d->button()->text() != U("閉じる"); ++i) QTest::qWait(10);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->label()->text(), U("1 ファイルに書き込みました。1 ファイルは解析または書き込みができませんでした"));
    EXPECT_EQ(Gain(good).flags, VBMP3_RG_TRACK_GAIN | VBMP3_RG_TRACK_PEAK);
    d->button()->click();
    for (int i = 0; i < 100 && d; ++i) QTest::qWait(10);
    EXPECT_FALSE(d) << "the dialog is deleted once closed";
}

}  // namespace
}  // namespace quorvex::playlist
