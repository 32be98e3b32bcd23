// Cover art: where it is found (the tag, else the folder), what the tag
// editor shows and writes, over the real decoder library and files made by
// ffmpeg and lame, and over a scripted decoder for the refusals.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "player/player.h"
#include "playlist/playlists.h"
#include "tags/cover_art.h"
#include "tags/form_tag.h"
#include "tags/tag_editor.h"
#include "tags/tag_port.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"
#include "tests/support/cover_media.h"

namespace quorvex::tags {
namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The ID3v2 frames of a file (padding left out) and the bytes after the tag.
struct Id3Split {
    QList<QByteArray> frames;
    QByteArray rest;
};
Id3Split SplitId3(const QByteArray& file) {
    Id3Split s;
    if (!file.startsWith("ID3")) {
        s.rest = file;
        return s;
    }
    const auto b = [&](qsizetype i) { return static_cast<uint32_t>(static_cast<uint8_t>(file[i])); };
    const int version = file[3];
    const qsizetype end = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
    for (qsizetype pos = 10; pos + 10 <= end && file[pos] != 0;) {
        const uint32_t size = version == 4
                                  ? (b(pos + 4) << 21 | b(pos + 5) << 14 | b(pos + 6) << 7 | b(pos + 7))
                                  : (b(pos + 4) << 24 | b(pos + 5) << 16 | b(pos + 6) << 8 | b(pos + 7));
        s.frames << file.mid(pos, 10 + size);
        pos += 10 + size;
    }
    s.rest = file.mid(end);
    return s;
}
QList<QByteArray> WithoutPictures(QList<QByteArray> frames) {
    frames.removeIf([](const QByteArray& f) { return f.startsWith("APIC"); });
    return frames;
}

uint32_t Crc32(const QByteArray& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Where the art comes from, over a scripted decoder and real image files.
TEST(CoverArtSearch, EmbeddedFirstThenTheFolderImage) {
    testing::TestApp();
    QTemporaryDir dir;
    const QString track = dir.filePath("a.mp3");
    Write(track, "audio");
    ASSERT_TRUE(testing::MakePicture(dir.filePath("embedded.png"), 8, 4, Qt::red, Qt::blue));
    const QByteArray png = Read(dir.filePath("embedded.png"));
    fakes::FakeDecoder decoder;

    // Nothing anywhere.
    EXPECT_TRUE(FindCoverArt(decoder, track).isNull());
    // Pictures beside the track: a name and extension in any case; "cover"
    // before "folder" before "front"; other names are not art.
    ASSERT_TRUE(testing::MakePicture(dir.filePath("album.jpg"), 8, 8, Qt::green, Qt::green));
    EXPECT_TRUE(FindCoverArt(decoder, track).isNull());
    ASSERT_TRUE(testing::MakePicture(dir.filePath("Front.JPEG"), 6, 6, Qt::green, Qt::green));
    EXPECT_EQ(FindCoverArt(decoder, track).file, dir.filePath("Front.JPEG"));
    ASSERT_TRUE(testing::MakePicture(dir.filePath("FOLDER.png"), 6, 6, Qt::green, Qt::green));
    EXPECT_EQ(FindCoverArt(decoder, track).file, dir.filePath("FOLDER.png"));
    ASSERT_TRUE(testing::MakePicture(dir.filePath("cover.jpg"), 10, 6, Qt::yellow, Qt::yellow));
    const CoverArt folder = FindCoverArt(decoder, track);
    EXPECT_EQ(folder.file, dir.filePath("cover.jpg"));
    EXPECT_EQ(folder.image.size(), QSize(10, 6));
    EXPECT_TRUE(folder.bytes.isEmpty());

    // The embedded picture wins; one that does not decode does not.
    decoder.pictures[track] = png;
    const CoverArt embedded = FindCoverArt(decoder, track);
    EXPECT_EQ(embedded.bytes, png);
    EXPECT_TRUE(embedded.file.isEmpty());
    EXPECT_EQ(embedded.image.pixelColor(0, 0), QColor(Qt::red));
    decoder.pictures[track] = "\xFF\xD8\xFF broken";
    EXPECT_EQ(FindCoverArt(decoder, track).file, dir.filePath("cover.jpg"));

    // A broken folder image is no art either, and the search goes on.
    Write(dir.filePath("cover.jpg"), "\xFF\xD8\xFF\xE0 not really");
    EXPECT_EQ(FindCoverArt(decoder, track).file, dir.filePath("FOLDER.png"));
    // A picture too large to hold is refused before its pixels are read:
    // a valid PNG whose header says 65536 x 1.
    QByteArray wide = png;
    wide[16] = 0, wide[17] = 1, wide[18] = 0, wide[19] = 0;
    const uint32_t crc = Crc32(wide.mid(12, 17));
    for (int k = 0; k < 4; ++k) wide[29 + k] = static_cast<char>(crc >> (24 - 8 * k));
    QBuffer header(&wide);
    ASSERT_EQ(QImageReader(&header).size(), QSize(65536, 4));
    EXPECT_TRUE(DecodePicture(wide).isNull());
    EXPECT_FALSE(DecodePicture(png).isNull());
}

class EditorPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        QString why;
        decoder = testing::LoadRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        decoder->init();
        player = std::make_unique<player::Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        window = std::make_unique<FormTag>(MakeTagEditorPort(*player, lists, shell), appClosing);
        QObject::connect(player.get(), &player::Player::tagInfoChanged, [this] { window->Refresh(); });
        ASSERT_TRUE(testing::MakePicture(Path("cover.jpg"), 64, 32, Qt::red, Qt::blue));
        ASSERT_TRUE(testing::MakePicture(Path("new.png"), 20, 40, Qt::green, Qt::black));
        if (!testing::MakeMp3(Path("plain.mp3"), 1, "Title", "Artist") ||
            !testing::AttachPicture(Path("plain.mp3"), Path("cover.jpg"), Path("a.mp3")))
            GTEST_SKIP() << "ffmpeg or lame missing";
    }
    void TearDown() override {
        if (!decoder) return;
        decoder->close();
        decoder->free();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Load(const QString& path) {
        player->state().CurrentFile = path;
        player->LoadTrack();
    }
    const TagForm& f() const { return window->editor().form(); }
    QImage Shown() const { return window->picture()->pixmap().toImage(); }

    QTemporaryDir dir;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    fakes::FakeShell shell;
    playlist::Playlists lists;
    bool appClosing = false;
    std::unique_ptr<player::Player> player;
    std::unique_ptr<FormTag> window;
};

// The embedded JPEG is shown beside the fields, fitted into the square with
// its aspect kept, left half red and right half blue as it was made.
TEST_F(EditorPictures, TheEmbeddedPictureIsShown) {
    Load(Path("a.mp3"));
    ASSERT_EQ(f().view, View::Id3);
    EXPECT_EQ(f().picture, Read(Path("cover.jpg")));
    const QImage shown = Shown();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(128, 64));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(shown.pixelColor(20, 32), Qt::red)) << shown.pixelColor(20, 32).name().toStdString();
    EXPECT_TRUE(near(shown.pixelColor(108, 32), Qt::blue)) << shown.pixelColor(108, 32).name().toStdString();
    EXPECT_TRUE(window->setPictureButton()->isEnabled());
    EXPECT_TRUE(window->removePictureButton()->isEnabled());
    EXPECT_EQ(window->setPictureButton()->text(), QString::fromUtf8("画像を設定..."));
    EXPECT_EQ(window->removePictureButton()->text(), QString::fromUtf8("画像を削除"));

    // No track: no picture, nothing to press.
    window->Clear();
    EXPECT_TRUE(window->picture()->pixmap().isNull());
    EXPECT_FALSE(window->setPictureButton()->isEnabled());
    EXPECT_FALSE(window->removePictureButton()->isEnabled());
}

// A track whose tag has no picture shows the folder's image, named in the
// tooltip; update leaves the tag without one, and a picture set replaces it.
TEST_F(EditorPictures, TheFolderImageIsShownButNeverWritten) {
    Load(Path("plain.mp3"));
    ASSERT_EQ(f().view, View::Id3);
    EXPECT_TRUE(f().picture.isEmpty());
    EXPECT_EQ(f().folderPicture, Read(Path("cover.jpg")));
    EXPECT_EQ(Shown().size(), QSize(128, 64));
    EXPECT_TRUE(window->picture()->toolTip().contains("cover.jpg"));
    EXPECT_FALSE(window->removePictureButton()->isEnabled());
    window->updateButton()->click();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    EXPECT_TRUE(platform::ReadPicture(*decoder, Path("plain.mp3")).isEmpty());

    window->editor().SetPictureFrom(Path("new.png"));
    EXPECT_EQ(Shown().size(), QSize(64, 128));
    EXPECT_TRUE(window->picture()->toolTip().isEmpty());
    window->removePictureButton()->click();
    EXPECT_TRUE(window->picture()->pixmap().isNull()) << "removing shows no folder image in its place";
}

// Set from a file and removed, each written by update: only the picture
// changes; the other frames and the audio stay byte for byte.
TEST_F(EditorPictures, SetAndRemoveKeepEverythingElse) {
    Load(Path("a.mp3"));
    // An update writes the texts as the editor's writer lays them out; what
    // the picture buttons change is measured from there.
    window->updateButton()->click();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    const Id3Split before = SplitId3(Read(Path("a.mp3")));
    ASSERT_GE(WithoutPictures(before.frames).size(), 2);  // title, artist (and lame's)

    shell.openAnswer = Path("new.png");
    window->setPictureButton()->click();
    EXPECT_TRUE(shell.openFilter.contains("*.png")) << shell.openFilter.toStdString();
    EXPECT_EQ(Shown().size(), QSize(64, 128));
    EXPECT_EQ(platform::ReadPicture(*decoder, Path("a.mp3")), Read(Path("cover.jpg")))
        << "written before update";
    window->updateButton()->click();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    EXPECT_EQ(platform::ReadPicture(*decoder, Path("a.mp3")), Read(Path("new.png")));
    Id3Split after = SplitId3(Read(Path("a.mp3")));
    EXPECT_EQ(WithoutPictures(after.frames), WithoutPictures(before.frames));
    EXPECT_EQ(after.rest, before.rest);

    window->removePictureButton()->click();
    EXPECT_TRUE(window->picture()->pixmap().isNull());
    EXPECT_FALSE(window->removePictureButton()->isEnabled());
    window->updateButton()->click();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    after = SplitId3(Read(Path("a.mp3")));
    EXPECT_EQ(after.frames, WithoutPictures(before.frames));
    EXPECT_EQ(after.rest, before.rest);
    window->reloadButton()->click();
    EXPECT_TRUE(f().picture.isEmpty());

    // A FLAC file takes its picture the same way.
    ASSERT_TRUE(testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-i", Path("plain.mp3"), Path("b.flac")}));
    Load(Path("b.flac"));
    EXPECT_TRUE(f().picture.isEmpty());
    window->editor().SetPictureFrom(Path("cover.jpg"));
    window->updateButton()->click();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    window->reloadButton()->click();
    EXPECT_EQ(f().picture, Read(Path("cover.jpg")));
}

// A file that is no JPEG or PNG picture is refused with a message and the
// shown picture stays; a write the decoder refuses says "更新エラー" and
// keeps the change for another try.
TEST(EditorPictureRefusals, BadPicturesAndFailedWrites) {
    testing::TestApp();
    QTemporaryDir dir;
    struct : fakes::FakeDecoder {
        int32_t setTagInfo(const QString&, const TagInfo*, int32_t, int32_t) override { return 1; }
    } decoder;
    player::PlayerState state;
    state.CurrentFile = dir.filePath("a.mp3");
    state.FileType = 103;
    ASSERT_TRUE(testing::MakePicture(dir.filePath("ok.png"), 4, 4, Qt::red, Qt::red));
    decoder.pictures[state.CurrentFile] = Read(dir.filePath("ok.png"));
    QStringList messages;
    TagEditorPort port;
    port.state = &state;
    port.decoder = &decoder;
    port.CriticalMessage = [&messages](const QString& m) { messages << m; };
    TagEditor editor(port);
    editor.Refresh();
    ASSERT_EQ(editor.form().picture, Read(dir.filePath("ok.png")));

    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("a.gif.bmp"), "BMP"));
    Write(dir.filePath("cut.png"), Read(dir.filePath("ok.png")).left(20));
    for (const QString& bad : {dir.filePath("a.gif.bmp"), dir.filePath("cut.png"), dir.filePath("none.jpg")}) {
        editor.SetPictureFrom(bad);
        EXPECT_EQ(messages.takeFirst(), QString::fromUtf8("画像を読み込めません")) << bad.toStdString();
        EXPECT_EQ(editor.form().picture, Read(dir.filePath("ok.png")));
        EXPECT_FALSE(editor.form().pictureChanged);
    }

    decoder.pictureWrites = false;
    editor.RemovePicture();
    editor.Update();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("更新エラー")});
    EXPECT_TRUE(editor.form().pictureChanged);
    EXPECT_EQ(decoder.pictures.count(state.CurrentFile), 1u);
    decoder.pictureWrites = true;
    editor.Update();
    EXPECT_EQ(decoder.pictures.count(state.CurrentFile), 0u);
    EXPECT_FALSE(editor.form().pictureChanged);
}

}  // namespace
}  // namespace quorvex::tags
