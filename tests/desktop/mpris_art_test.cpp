// The art copies behind mpris:artUrl: named by the picture's hash, written
// once, the newest kept and the rest removed, a folder image never copied.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "app/mpris_art.h"
#include "app/mpris_service.h"
#include "tests/spine/player_fixture.h"
#include "tests/spine/test_app.h"

namespace quorvex::app {
namespace {

tags::CoverArt Embedded(QColor colour, const char* format = "PNG") {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    tags::CoverArt art;
    QBuffer buffer(&art.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    art.image = tags::DecodePicture(art.bytes);
    return art;
}

// Moves the modification time of every file in the folder ten seconds
// back, so that the order of the copies does not hang on the clock's
// resolution.
void AgeAll(const QString& folder) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        struct utimbuf t;
        t.actime = t.modtime = f.lastModified().toSecsSinceEpoch() - 10;
        ASSERT_EQ(utime(QFile::encodeName(f.filePath()).constData(), &t), 0);
    }
}

TEST(MprisArt, CopiesByHashKeepingTheNewest) {
    testing::TestApp();
    QTemporaryDir dir;
    ArtCache cache(dir.filePath("art/sub"));
    EXPECT_EQ(cache.UrlFor(tags::CoverArt{}), "");

    const tags::CoverArt red = Embedded(Qt::red);
    const QString url = cache.UrlFor(red);
    AgeAll(dir.filePath("art/sub"));
    const QString path = QUrl(url).toLocalFile();
    ASSERT_TRUE(QUrl(url).isLocalFile()) << url.toStdString();
    EXPECT_EQ(QFileInfo(path).dir().path(), dir.filePath("art/sub"));
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(".png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), red.bytes);
    EXPECT_EQ(cache.UrlFor(red), url) << "the same picture, the same copy";
    AgeAll(dir.filePath("art/sub"));
    EXPECT_TRUE(QUrl(cache.UrlFor(Embedded(Qt::blue, "JPEG"))).toLocalFile().endsWith(".jpg"));

    // Six more pictures, one after another: the current one and the three
    // newest before it stay; files that are no copies are left alone.
    QFile other(dir.filePath("art/sub/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QStringList made;
    for (int i = 0; i < 6; ++i) {
        AgeAll(dir.filePath("art/sub"));
        made << QUrl(cache.UrlFor(Embedded(QColor(i * 40, 200, 10)))).toLocalFile();
    }
    QStringList left = QDir(dir.filePath("art/sub")).entryList(QDir::Files, QDir::Name);
    QStringList want{"notes.txt"};
    for (int i = 2; i < 6; ++i) want << QFileInfo(made[i]).fileName();
    want.sort();
    EXPECT_EQ(left, want);
    // An old picture shown again becomes the newest and is written anew.
    EXPECT_FALSE(QFile::exists(QUrl(url).toLocalFile()));
    EXPECT_EQ(cache.UrlFor(red), url);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(MprisArt, AFolderImageIsItsOwnUrlAndAnUnwritableFolderGivesNone) {
    testing::TestApp();
    QTemporaryDir dir;
    tags::CoverArt folder;
    folder.file = dir.filePath("a b/Cover#1.jpg");
    folder.image = QImage(2, 2, QImage::Format_RGB32);
    ArtCache cache(dir.filePath("art"));
    EXPECT_EQ(cache.UrlFor(folder), QUrl::fromLocalFile(folder.file).toString(QUrl::FullyEncoded));
    EXPECT_FALSE(QDir(dir.filePath("art")).exists()) << "nothing copied";

    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ArtCache blocked(dir.filePath("file/art"));
    EXPECT_EQ(blocked.UrlFor(Embedded(Qt::red)), "");
}

// The service's art follows the track: set at play, gone as soon as the
// display is cleared for another file, read again when the tag is (a reload
// after the user added a folder image or edited the picture).
class MprisArtService : public testing::PlayerFixture {
  protected:
    MprisArtService() {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        service = std::make_unique<MprisService>(player, std::function<void()>{},
                                                 std::function<void()>{});
        AttachMpris(player, *service);
    }
    ~MprisArtService() override { qunsetenv("XDG_CACHE_HOME"); }
    QString ArtUrl() {
        QCoreApplication::processEvents();
        return service->status().track.artUrl;
    }
    std::unique_ptr<MprisService> service;
};

TEST_F(MprisArtService, FollowsTheTrackAndTheDisplay) {
    const QString a = DecoderFile("a.mp3", {3, true, "A", "X", 128, 44100, 60});
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    const QString b = DecoderFile("b/b.mp3", {3, true, "B", "Y", 128, 44100, 60});
    decoder.pictures[a] = Embedded(Qt::red).bytes;
    LoadAndPlay(a);
    const QString url = ArtUrl();
    ASSERT_TRUE(QUrl(url).isLocalFile()) << url.toStdString();
    EXPECT_TRUE(QUrl(url).toLocalFile().startsWith(dir.filePath("cache/quorvex/art/")));
    EXPECT_EQ(service->status().track.title, "A");

    Load(b);  // the display is cleared for b: a's art goes at once
    EXPECT_EQ(ArtUrl(), "");
    player.PlayTrack();
    EXPECT_EQ(ArtUrl(), "");  // b has none

    QImage folder(2, 2, QImage::Format_RGB32);
    folder.fill(Qt::green);
    ASSERT_TRUE(folder.save(dir.filePath("b/folder.jpg")));
    Load(b);  // read again: its folder's image
    EXPECT_EQ(ArtUrl(), QUrl::fromLocalFile(dir.filePath("b/folder.jpg")).toString(QUrl::FullyEncoded));

    player.state().CurrentFile.clear();  // no track
    emit player.trackChanged();
    EXPECT_EQ(ArtUrl(), "");
}

}  // namespace
}  // namespace quorvex::app
