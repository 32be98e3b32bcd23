// The editor over the real decoder library and the real player: what the
// update, add, convert and rename commands do to files made at test time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "player/player.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "playlist/playlists.h"
#include "tags/tag_editor.h"
#include "tags/tag_port.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/real_media.h"
#include "tests/spine/test_app.h"

namespace quorvex::tags {
namespace {


QString U(const char* s) { return QString::fromUtf8(s); }

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RealFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        QString why;
        decoder = testing::LoadRealDecoder(&why);
        if (!decoder) GTEST_SKIP() << "decoder library not usable: " << why.toStdString();
        decoder->init();
        player = std::make_unique<player::Player>(*decoder, mci, view, options);
        player->hooks().player.LetEventsRun = [] {};
        options.FormOpt.Check3.setValue(1);  // ReName
        editor = std::make_unique<TagEditor>(MakeTagEditorPort(*player, lists, shell));
        QStringList names;
        for (int n = 0; n < 256; ++n) {
            char name[128] = {};
            decoder->getGenre(n, name, sizeof name);
            names << CutAtNul(ReadField(name, sizeof name));
        }
        editor->SetGenres(names);
        QObject::connect(player.get(), &player::Player::tagInfoChanged,
                         [this] { editor->Refresh(); });
        QObject::connect(player.get(), &player::Player::tagInfoCleared, [this] { editor->Clear(); });
    }
    void TearDown() override {
        if (!decoder) return;
        decoder->close();
        decoder->free();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A one-second MP3 with an ID3 tag made by lame (or none).
    QString Mp3(const QString& name, bool tagged = true) {
        const QString path = Path(name);
        if (tagged) {
            if (!testing::MakeMp3(path, 1, "Title", "Artist")) return {};
        } else {
            const QString wav = path + ".wav";
            if (!testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=1", "-ar", "44100", "-ac", "2", wav}) ||
                !testing::Run("lame", {"--quiet", "-b", "128", wav, path})) {
                return {};
            }
            QFile::remove(wav);
        }
        return path;
    }
    void Load(const QString& path) {
        player->state().CurrentFile = path;
        player->LoadTrack();
    }
    const TagForm& f() const { return editor->form(); }
    QString SiField(const QString& path, int i) {
        auto si = std::make_unique<SiInfo>();
        *si = {};
        decoder->getListInfoExVB(path, si.get());
        return CutAtNul(ReadField(si->field[i], sizeof si->field[i]));
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    fakes::FakeShell shell;
    playlist::Playlists lists;
    std::unique_ptr<player::Player> player;
    std::unique_ptr<TagEditor> editor;
};

#define REQUIRE_FILE(path) \
    if ((path).isEmpty()) GTEST_SKIP() << "ffmpeg or lame missing"

TEST_F(RealFiles, JapaneseTagsRoundTripAndAreCutOnACharacterBoundary) {
    const QString path = Mp3("a.mp3");
    REQUIRE_FILE(path);
    Load(path);
    ASSERT_EQ(f().view, View::Id3);
    ASSERT_EQ(f().tagText[0].text, "Title");
    const QString longTitle = QString(50, QChar(0x3042));  // 150 bytes
    editor->EditText(0, longTitle);
    editor->EditText(1, U("歌手名 ﾃｽﾄ"));
    editor->EditText(2, U("アルバム"));
    editor->EditText(3, "2024");
    editor->EditText(4, U("コメント①"));
    editor->SelectGenre(17);
    editor->Update();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    EXPECT_EQ(view.labels[0], longTitle);  // the main window shows the boxes
    EXPECT_EQ(view.labels[1], U("歌手名 ﾃｽﾄ"));
    editor->Reload();
    // The tag holds the whole title; the record's 128 bytes cut it on a
    // character boundary.
    EXPECT_EQ(f().tagText[0].text, longTitle);
    TagInfo record{};
    ASSERT_EQ(decoder->getTagInfo(&record), 1);
    EXPECT_EQ(CutAtNul(ReadField(record.title, sizeof record.title)),
              QString(42, QChar(0x3042)));  // 126 of 128 bytes
    EXPECT_EQ(f().tagText[1].text, U("歌手名 ﾃｽﾄ"));
    EXPECT_EQ(f().tagText[2].text, U("アルバム"));
    EXPECT_EQ(f().tagText[3].text, "2024");
    EXPECT_EQ(f().tagText[4].text, U("コメント①"));
    EXPECT_EQ(f().genreIndex, 17);
    EXPECT_EQ(f().genre.text, "Rock");
    EXPECT_EQ(f().proposal.text, U("(歌手名 ﾃｽﾄ) ") + longTitle + ".mp3");
    EXPECT_TRUE(f().info1.startsWith("Mpeg1.0 Layer-3 / 128kbit / 44,100Hz / ")) << f().info1.toStdString();
    EXPECT_TRUE(f().info2.startsWith("001sec (00:01) / ")) << f().info2.toStdString();
}

// python3 with mutagen (Debian's python3-mutagen), the independent writer
// and reader of ID3v2; its standard output.
QString Mutagen(const QString& script, const QStringList& args, bool* ok) {
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    *ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Fields the user did not edit come back exactly as another tool wrote them,
// however long: only the genre is changed here.
TEST_F(RealFiles, AnUpdateNeverShortensAFieldTheUserDidNotEdit) {
    // A 60-character Japanese title: 180 bytes of UTF-8, 120 of CP932.
    QString sixty;
    while (sixty.size() < 60) sixty += U("夜明け前の静かな街を歩きながら遠くの鐘の音を聞いた。");
    sixty.truncate(60);
    const QString comment = QString(100, QChar(0x30B3));  // 300 bytes of UTF-8
    const QString path = Mp3("long.mp3", false);
    REQUIRE_FILE(path);
    bool ok = false;
    Mutagen(
        "import sys\n"
        "from mutagen.id3 import ID3, TIT2, TPE1, COMM\n"
        "t = ID3()\n"
        "t.add(TIT2(encoding=1, text=sys.argv[2]))\n"
        "t.add(TPE1(encoding=1, text='歌手'))\n"
        "t.add(COMM(encoding=1, lang='jpn', desc='', text=sys.argv[3]))\n"
        "t.save(sys.argv[1], v2_version=3)\n",
        {path, sixty, comment}, &ok);
    ASSERT_TRUE(ok) << "python3-mutagen (tools/packages.txt) writes the tag";
    Load(path);
    ASSERT_EQ(f().view, View::Id3);
    EXPECT_EQ(f().tagText[0].text, sixty);
    EXPECT_EQ(f().tagText[4].text, comment);
    editor->SelectGenre(17);
    editor->Update();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    const QString back = Mutagen(
        "import sys\n"
        "from mutagen.id3 import ID3\n"
        "t = ID3(sys.argv[1])\n"
        "print(t['TIT2'].text[0])\n"
        "print(t.getall('COMM')[0].text[0])\n"
        "print(t['TCON'].text[0])\n",
        {path}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.split('\n'), (QStringList{sixty, comment, "Rock"}));
    editor->Reload();
    EXPECT_EQ(f().tagText[0].text, sixty);
    EXPECT_EQ(f().genreIndex, 17);

    // The same in the SI view of an RMP file: a 200-character INFO field
    // (600 bytes, more than the record's 512) stays whole when another
    // field is edited, and converting keeps the tag's title whole.
    editor->Convert();
    ASSERT_EQ(f().view, View::Si);
    EXPECT_EQ(f().tagText[0].text, sixty);
    const QString keywords = QString(200, QChar(0x6587));
    editor->EditText(9, keywords);
    editor->Update();
    editor->Reload();
    EXPECT_EQ(f().tagText[9].text, keywords);
    editor->EditText(5, U("著作権者"));
    editor->Update();
    editor->Reload();
    EXPECT_EQ(f().tagText[9].text, keywords);
    EXPECT_EQ(f().tagText[0].text, sixty);
    EXPECT_EQ(f().tagText[5].text, U("著作権者"));
}

// Files without MPEG audio after an MP3: their own format in the lines, as
// ffprobe describes them, and no MPEG flag lit.
TEST_F(RealFiles, StreamLinesOfFilesWithoutMpegAudio) {
    const QString mp3 = Mp3("first.mp3");
    REQUIRE_FILE(mp3);
    const struct {
        const char* name;
        QStringList codec;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"pcm.wav",
         {"-ar", "44100", "-ac", "2", "-c:a", "pcm_s16le"},
         "PCM / 1411kbit / 44,100Hz / 16bit / Stereo",
         "002sec (00:02) / 344KB"},
        {"mono.flac",
         {"-ar", "48000", "-ac", "1", "-c:a", "flac", "-sample_fmt", "s16"},
         "FLAC / ",
         "002sec (00:02) / "},
        {"six.ogg",
         {"-ar", "44100", "-ac", "6", "-c:a", "libvorbis"},
         "Vorbis / ",
         "002sec (00:02) / "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        if (!testing::Run("ffmpeg", QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=2", "-metadata",
                                                "title=Tagged"} +
                                        c.codec + QStringList{path})) {
            GTEST_SKIP() << "ffmpeg missing or without the coder";
        }
        Load(mp3);
        ASSERT_TRUE(f().info1.startsWith("Mpeg1.0"));
        ASSERT_TRUE(f().flags[1]);  // lame's frames are originals
        Load(path);
        EXPECT_TRUE(f().info1.startsWith(QString::fromUtf8(c.line1))) << f().info1.toStdString();
        EXPECT_TRUE(f().info2.startsWith(QString::fromUtf8(c.line2))) << f().info2.toStdString();
        EXPECT_EQ(f().flags, (std::array<bool, 6>{}));
    }
    EXPECT_TRUE(f().info1.endsWith("44,100Hz / 6ch")) << f().info1.toStdString();
    Load(Path("mono.flac"));
    EXPECT_TRUE(f().info1.endsWith("kbit / 48,000Hz / 16bit / Mono")) << f().info1.toStdString();
}

TEST_F(RealFiles, AFailedWriteLeavesTheFileAndTheBoxes) {
    const QString path = Mp3("ro.mp3");
    REQUIRE_FILE(path);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    Load(path);
    ASSERT_EQ(f().view, View::Id3);
    EXPECT_TRUE(f().flags[5]);  // ReadOnly
    const QByteArray before = Read(path);
    editor->EditText(0, U("書けない"));
    editor->Update();
    EXPECT_EQ(shell.messages, QStringList{U("Quorvex|更新エラー|1")});
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(f().tagText[0].text, U("書けない"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ro.mp3"});
}

TEST_F(RealFiles, ConvertRoundTrip) {
    const QString path = Mp3("c.mp3");
    REQUIRE_FILE(path);
    Load(path);
    editor->EditText(0, U("変換の曲"));
    editor->SelectGenre(8);  // Jazz
    editor->Update();
    ASSERT_TRUE(shell.messages.isEmpty());
    editor->Reload();
    const QByteArray mp3 = Read(path);
    editor->Convert();
    EXPECT_TRUE(Read(path).startsWith("RIFF"));
    EXPECT_EQ(player->state().FileType % 100, player::kTypeRmp);
    EXPECT_EQ(f().view, View::Si);
    EXPECT_EQ(f().convertCaption, U("削除"));
    EXPECT_EQ(f().tagText[0].text, U("変換の曲"));
    EXPECT_EQ(f().tagText[1].text, "Artist");
    EXPECT_EQ(f().tagText[8].text, "Quorvex with VBMP3");
    EXPECT_EQ(f().genre.text, "Jazz");
    EXPECT_EQ(f().genreIndex, 8);
    EXPECT_EQ(f().proposal.text, U("(Artist) 変換の曲.rmp"));
    EXPECT_TRUE(Read(path).contains(mp3));  // the MP3 file rides inside unchanged
    // The ID3 view of the RMP file reads its tag.
    editor->SelectView(View::Id3);
    EXPECT_EQ(f().tagText[0].text, U("変換の曲"));
    editor->SelectView(View::Si);
    editor->Convert();
    EXPECT_EQ(player->state().FileType % 100, player::kTypeMp3);
    EXPECT_EQ(f().view, View::Id3);
    EXPECT_EQ(f().tagText[0].text, U("変換の曲"));
    EXPECT_EQ(f().genreIndex, 8);
    EXPECT_EQ(Read(path), mp3);  // the fields agree, so the same bytes come back
    EXPECT_TRUE(path.endsWith(".mp3"));  // the name is kept
}

TEST_F(RealFiles, UpdateInTheSiViewClearsFields11To16) {
    const QString path = Mp3("s.mp3");
    REQUIRE_FILE(path);
    ASSERT_NE(decoder->changeRmp(path), 0);
    auto si = std::make_unique<SiInfo>();
    *si = {};
    for (int i = 0; i < 17; ++i) WriteField(si->field[i], 512, QStringLiteral("v%1").arg(i));
    ASSERT_NE(decoder->setListInfoExVB(path, si.get()), 0);
    ASSERT_EQ(SiField(path, 14), "v14");
    Load(path);
    ASSERT_EQ(f().view, View::Si);
    EXPECT_EQ(f().tagText[3].text, "v4");
    EXPECT_EQ(f().tagText[4].text, "v3");
    EXPECT_EQ(f().genre.text, "v5");
    editor->EditText(9, U("キー"));
    editor->Update();
    ASSERT_TRUE(shell.messages.isEmpty());
    for (int i = 11; i < 17; ++i) EXPECT_EQ(SiField(path, i), "") << i;
    EXPECT_EQ(SiField(path, 10), U("キー"));
    EXPECT_EQ(SiField(path, 4), "v4");
    EXPECT_EQ(SiField(path, 5), "v5");
}

TEST_F(RealFiles, AddingATagToAnUntaggedMp3) {
    const QString path = Mp3("plain.mp3", false);
    REQUIRE_FILE(path);
    Load(path);
    ASSERT_EQ(player->state().FileType, player::kTypeMp3);
    EXPECT_TRUE(f().addEnabled);
    EXPECT_FALSE(f().updateEnabled);
    editor->AddTag();
    EXPECT_EQ(f().view, View::Id3);
    EXPECT_FALSE(f().addEnabled);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f().tagText[i].text, "") << i;
}

TEST_F(RealFiles, TaggedWaveOffersNoConversion) {
    const QString path = Path("w.wav");
    if (!testing::Run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", "-ar", "44100", "-ac", "2", path})) {
        GTEST_SKIP() << "ffmpeg missing";
    }
    TagInfo tag{};
    WriteField(tag.title, sizeof tag.title, "Wave title");
    tag.genre = -1;
    ASSERT_NE(decoder->setTagInfo(path, &tag, 1, 1), 0);
    Load(path);
    EXPECT_EQ(player->state().FileType % 100, player::kTypeWavePcm);
    EXPECT_EQ(f().view, View::Id3);
    EXPECT_FALSE(f().convertEnabled);
    EXPECT_TRUE(f().updateEnabled);
    EXPECT_EQ(f().tagText[0].text, "Wave title");
}

TEST_F(RealFiles, RenamingUpdatesTheRowsOfEveryListAndReloads) {
    const QString path = Mp3("old name.mp3");
    REQUIRE_FILE(path);
    const QString other = Mp3("other.mp3");
    lists.AddRow(other, 0);
    lists.AddRow(path, 2);
    lists.AddRow(path, 0);
    ASSERT_EQ(lists.rowCount(2), 1);
    struct stat st {};
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0604), 0);
    Load(path);
    editor->EditText(0, U("新曲?"));
    editor->Update();
    const QByteArray bytes = Read(path);
    ASSERT_EQ(f().proposal.text, U("(Artist) 新曲?.mp3"));
    editor->Rename();
    ASSERT_TRUE(shell.messages.isEmpty()) << shell.messages.join(';').toStdString();
    const QString renamed = Path(U("(Artist) 新曲?.mp3"));
    EXPECT_EQ(player->state().CurrentFile, renamed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(lists.list(2).path(0), renamed);
    EXPECT_EQ(lists.list(0).path(0), other);
    EXPECT_EQ(lists.list(0).path(1), renamed);
    EXPECT_FALSE(player->shared().ListChanged);
    ASSERT_EQ(stat(QFile::encodeName(renamed).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(Read(renamed), bytes);
    // Reloaded: the editor shows the renamed file's tag.
    EXPECT_EQ(f().tagText[0].text, U("新曲?"));
    EXPECT_EQ(player->state().PlayState, player::kStopped);
    // Renaming onto the other file is refused and the track can be reloaded.
    editor->EditProposal("other.mp3");
    editor->Rename();
    EXPECT_EQ(shell.messages, QStringList{U("Quorvex|ファイル名変換エラー|1")});
    EXPECT_EQ(Read(renamed), bytes);
    EXPECT_TRUE(QFile::exists(other));
    editor->Reload();
    EXPECT_EQ(player->state().CurrentFile, renamed);
    EXPECT_EQ(f().tagText[0].text, U("新曲?"));
    EXPECT_EQ(player->state().PlayState, player::kStopped);
}

}  // namespace
}  // namespace quorvex::tags
