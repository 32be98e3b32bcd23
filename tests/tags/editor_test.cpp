// The tag editor's states, views, commands and rename over a scripted
// decoder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>

#include "player/record_fields.h"
#include "player/text_functions.h"
#include "tags/tag_editor.h"
#include "tests/fakes/fake_decoder.h"

namespace quorvex::tags {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QStringList Genres() {
    QStringList names;
    for (int i = 0; i < 256; ++i) names << (i < 192 ? QStringLiteral("G%1").arg(i) : QString());
    names[17] = "Rock";
    names[0] = "Blues";
    return names;
}

class ScriptedDecoder : public fakes::FakeDecoder {
  public:
    TagInfo tag{};
    int32_t tagResult = 1;
    std::unique_ptr<SiInfo> si = std::make_unique<SiInfo>();
    int32_t setResult = 1;
    TagInfo written{};
    std::unique_ptr<SiInfo> writtenSi = std::make_unique<SiInfo>();
    QString writtenPath;
    int32_t setArgs[2] = {};
    MpegInfo mpeg{};
    int32_t mpegResult = 0;

    int32_t getTagInfo(TagInfo* t) override {
        calls << "getTagInfo";
        if (tagResult) *t = tag;
        return tagResult;
    }
    int32_t setTagInfo(const QString& path, const TagInfo* t, int32_t a, int32_t b) override {
        calls << "setTagInfo";
        writtenPath = path;
        written = *t;
        setArgs[0] = a;
        setArgs[1] = b;
        return setResult;
    }
    int32_t getListInfoExVB(const QString& path, SiInfo* out) override {
        calls << "getListInfoExVB " + path;
        *out = *si;
        return 1;
    }
    int32_t setListInfoExVB(const QString& path, const SiInfo* in) override {
        calls << "setListInfoExVB " + path;
        *writtenSi = *in;
        return setResult;
    }
    int32_t getMpegInfo(MpegInfo* m) override {
        calls << "getMpegInfo";
        if (mpegResult) *m = mpeg;
        return mpegResult;
    }
    AudioFormat format{};
    int32_t formatResult = 0;
    int32_t getAudioFormat(const QString& path, AudioFormat* out) override {
        calls << "getAudioFormat " + path;
        if (formatResult) *out = format;
        return formatResult;
    }
    int32_t changeRmp(const QString& path) override { return calls << "changeRmp " + path, 1; }
    int32_t changeMp3(const QString& path) override { return calls << "changeMp3 " + path, 1; }
};

void SetTag(TagInfo& t, const QString& title, const QString& artist, const QString& album,
            const QString& year, const QString& comment, int genre) {
    WriteField(t.title, sizeof t.title, title);
    WriteField(t.artist, sizeof t.artist, artist);
    WriteField(t.album, sizeof t.album, album);
    WriteField(t.year, sizeof t.year, year);
    WriteField(t.comment, sizeof t.comment, comment);
    t.genre = genre;
}

QString Si(const SiInfo& si, int f) { return CutAtNul(ReadField(si.field[f], sizeof si.field[f])); }

class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        TagEditorPort port;
        port.state = &state;
        port.decoder = &decoder;
        port.RenameAllowed = [this] { return renameAllowed; };
        port.StandardFormat = [this] { return format; };
        port.MainLabel = [this](int i) { return labels[i]; };
        port.ShowTitles = [this](const QString& t, const QString& a) { titles << t << a; };
        port.DetectFileType = [this] { state.FileType = typeAfterDetect; };
        port.LoadTrack = [this] { ++loads; };
        port.CriticalMessage = [this](const QString& m) { messages << m; };
        port.RenameRows = [this](const QString& a, const QString& b) { renamed << a << b; };
        port.RefreshFolderList = [this] { ++folderRefreshes; };
        editor = std::make_unique<TagEditor>(port);
        editor->SetGenres(Genres());
        state.CurrentFile = "/music/a.mp3";
    }
    void Open(int16_t type) {
        state.FileType = type;
        editor->Refresh();
    }
    const TagForm& f() const { return editor->form(); }

    player::PlayerState state;
    ScriptedDecoder decoder;
    bool renameAllowed = true;
    QString format = "(*N) *T";
    std::map<int, QString> labels{{4, "128"}, {5, "44.1"}};
    QStringList titles, messages, renamed;
    int16_t typeAfterDetect = 0;
    int loads = 0, folderRefreshes = 0;
    std::unique_ptr<TagEditor> editor;
};

TEST_F(Editor, StateTable) {
    struct Row {
        const char* name;
        const char* file;
        int16_t type;
        bool id3, si;
        View view;
        bool add, update, convert;
        const char* caption;
        int boxes;  // boxes enabled, from the first
        bool genreAndName;
    };
    const Row rows[] = {
        {"no track", "", 0, false, false, View::None, false, false, false, "追加", 0, false},
        {"failed load", "", 103, false, false, View::None, false, false, false, "追加", 0, false},
        {"MP3 without tag", "/m/a.mp3", 3, false, false, View::None, true, false, false, "追加", 0,
         false},
        {"MP3, ID3v2", "/m/a.mp3", 103, true, false, View::Id3, false, true, true, "追加", 5, true},
        {"MP3, ID3v1 and Lyrics3", "/m/a.mp3", 1203, true, false, View::Id3, false, true, true,
         "追加", 5, true},
        {"WAVE with tag", "/m/a.wav", 101, true, false, View::Id3, false, true, false, "追加", 5,
         true},
        {"MPEG WAVE with tag", "/m/a.wav", 202, true, false, View::Id3, false, true, false, "追加",
         5, true},
        {"RMP", "/m/a.rmp", 4, true, true, View::Si, false, true, true, "削除", 10, true},
        {"RMP with ID3", "/m/a.rmp", 104, true, true, View::Si, false, true, true, "削除", 10, true},
        {"WAVE without tag", "/m/a.wav", 1, false, false, View::None, false, false, false, "追加", 0,
         false},
        {"MIDI", "/m/a.mid", 10, false, false, View::None, false, false, false, "追加", 0, false},
        {"MP3 with Lyrics3 only", "/m/a.mp3", 1003, false, false, View::None, true, false, false,
         "追加", 0, false},
        // FFmpeg formats: their own tag in the ID3 view, made when there is none; no RMP.
        {"FLAC with tag", "/m/a.flac", 105, true, false, View::Id3, false, true, false, "追加", 5,
         true},
        {"Opus without tag", "/m/a.opus", 5, true, false, View::Id3, false, true, false, "追加", 5,
         true},
        {"M4A with lyrics", "/m/a.m4a", 1105, true, false, View::Id3, false, true, false, "追加",
         5, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each state is entered from a full one, so every control is set.
        state.CurrentFile = "/m/a.rmp";
        Open(4);
        state.CurrentFile = r.file;
        Open(r.type);
        EXPECT_EQ(f().id3Enabled, r.id3);
        EXPECT_EQ(f().siEnabled, r.si);
        EXPECT_EQ(f().view, r.view);
        EXPECT_EQ(f().addEnabled, r.add);
        EXPECT_EQ(f().updateEnabled, r.update);
        EXPECT_EQ(f().reloadEnabled, r.update);
        EXPECT_EQ(f().convertEnabled, r.convert);
        EXPECT_EQ(f().convertCaption, U(r.caption));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(f().tagText[i].enabled, i < r.boxes) << i;
        EXPECT_EQ(f().genre.enabled, r.genreAndName);
        EXPECT_EQ(f().proposal.enabled, r.genreAndName);
        EXPECT_EQ(f().renameEnabled, r.genreAndName);
        if (!r.genreAndName) {
            EXPECT_EQ(f().proposal.text, "");
        }
    }
}

TEST_F(Editor, ClearEmptiesEverything) {
    SetTag(decoder.tag, "T", "A", "B", "1999", "C", 17);
    decoder.mpegResult = 1;
    decoder.mpeg.value[0] = 1;
    Open(103);
    ASSERT_EQ(f().tagText[0].text, "T");
    ASSERT_FALSE(f().info1.isEmpty());
    editor->Clear();
    for (const TextControl& box : f().tagText) EXPECT_EQ(box.text, "");
    EXPECT_EQ(f().genre.text, "");
    EXPECT_EQ(f().genreIndex, -1);
    EXPECT_EQ(f().proposal.text, "");
    EXPECT_EQ(f().info1, "");
    EXPECT_EQ(f().info2, "");
    EXPECT_EQ(f().flags, (std::array<bool, 6>{}));
}

TEST_F(Editor, WithoutReNameNoProposal) {
    renameAllowed = false;
    SetTag(decoder.tag, "T", "A", "", "", "", 0);
    Open(103);
    EXPECT_EQ(f().proposal.text, "");
    EXPECT_FALSE(f().proposal.enabled);
    EXPECT_FALSE(f().renameEnabled);
}

TEST_F(Editor, Id3ViewMapsTheTagRecordBothWays) {
    SetTag(decoder.tag, U("題名"), U("歌手"), "Album", "1999", "note", 17);
    Open(103);
    EXPECT_EQ(f().tagText[0].text, U("題名"));
    EXPECT_EQ(f().tagText[1].text, U("歌手"));
    EXPECT_EQ(f().tagText[2].text, "Album");
    EXPECT_EQ(f().tagText[3].text, "1999");
    EXPECT_EQ(f().tagText[4].text, "note");
    EXPECT_EQ(f().genreIndex, 17);
    EXPECT_EQ(f().genre.text, "Rock");
    for (int i = 5; i < 10; ++i) EXPECT_EQ(f().tagText[i].text, "");
    // Update writes the boxes and the selected item back, with 1, 1.
    editor->EditText(4, U("新しいｺﾒﾝﾄ"));
    editor->SelectGenre(3);
    editor->Update();
    EXPECT_EQ(decoder.writtenPath, "/music/a.mp3");
    EXPECT_EQ(decoder.setArgs[0], 1);
    EXPECT_EQ(decoder.setArgs[1], 1);
    const TagInfo& w = decoder.written;
    EXPECT_EQ(CutAtNul(ReadField(w.title, sizeof w.title)), U("題名"));
    EXPECT_EQ(CutAtNul(ReadField(w.year, sizeof w.year)), "1999");
    EXPECT_EQ(CutAtNul(ReadField(w.comment, sizeof w.comment)), U("新しいｺﾒﾝﾄ"));
    EXPECT_EQ(w.genre, 3);
    EXPECT_EQ(QByteArray(w.extra, sizeof w.extra), QByteArray(sizeof w.extra, '\0'));
    EXPECT_EQ(titles, QStringList({U("題名"), U("歌手")}));
    // Full fields are cut on a character boundary: a year keeps five bytes.
    editor->EditText(3, "2024-01-02");
    editor->EditText(0, QString(60, QChar(0x3042)) + "x");
    editor->Update();
    EXPECT_EQ(CutAtNul(ReadField(w.year, sizeof w.year)), "2024-");
    EXPECT_EQ(CutAtNul(ReadField(w.title, sizeof w.title)), QString(42, QChar(0x3042)));
    // A typed genre that names no item selects nothing: genre -1.
    editor->EditGenreText("Nothing like it");
    editor->Update();
    EXPECT_EQ(decoder.written.genre, -1);
    editor->EditGenreText("Rock");
    EXPECT_EQ(f().genreIndex, 17);
}

TEST_F(Editor, UnreadableTagShowsEmptyBoxesAndItemZero) {
    decoder.tagResult = 0;
    Open(203);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f().tagText[i].text, "");
    EXPECT_EQ(f().genreIndex, 0);
    EXPECT_EQ(f().genre.text, "Blues");
}

TEST_F(Editor, SiViewMapsTheFieldsAndUpdateClearsTheRest) {
    for (int i = 0; i < 17; ++i) WriteField(decoder.si->field[i], 512, QStringLiteral("f%1").arg(i));
    state.CurrentFile = "/music/a.rmp";
    Open(4);
    const char* shown[10] = {"f0", "f1", "f2", "f4", "f3", "f6", "f7", "f8", "f9", "f10"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f().tagText[i].text, shown[i]) << i;
    EXPECT_EQ(f().genre.text, "f5");
    EXPECT_EQ(f().genreIndex, -1);
    EXPECT_TRUE(decoder.calls.contains("getListInfoExVB /music/a.rmp"));
    editor->EditText(3, "2024-01-02");
    editor->EditGenreText(U("ｼﾞｬｽﾞ"));
    editor->Update();
    ASSERT_TRUE(decoder.calls.contains("setListInfoExVB /music/a.rmp"));
    const SiInfo& w = *decoder.writtenSi;
    const char* written[11] = {"f0", "f1", "f2", "f3", "2024-01-02", "", "f6", "f7", "f8", "f9", "f10"};
    for (int i = 0; i < 11; ++i) {
        if (i != 5) {
            EXPECT_EQ(Si(w, i), written[i]) << i;
        }
    }
    EXPECT_EQ(Si(w, 5), U("ｼﾞｬｽﾞ"));
    for (int i = 11; i < 17; ++i) EXPECT_EQ(Si(w, i), "") << i;
    EXPECT_TRUE(titles.isEmpty());  // the SI view leaves the main window
    // The ID3 view of the same RMP file reads its tag.
    SetTag(decoder.tag, "Inner", "", "", "", "", 17);
    editor->SelectView(View::Id3);
    EXPECT_EQ(f().tagText[0].text, "Inner");
    EXPECT_EQ(f().tagText[5].text, "");
    EXPECT_FALSE(f().tagText[5].enabled);
    EXPECT_EQ(f().proposal.text, "() Inner.mp3");
}

TEST_F(Editor, FailedUpdateKeepsTheEditsAndSaysSo) {
    SetTag(decoder.tag, "T", "A", "", "", "", 1);
    Open(103);
    const QString proposal = f().proposal.text;
    editor->EditText(0, "Edited");
    decoder.setResult = 0;
    editor->Update();
    EXPECT_EQ(messages, QStringList{U("更新エラー")});
    EXPECT_EQ(f().tagText[0].text, "Edited");
    EXPECT_EQ(f().proposal.text, proposal);
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(Editor, ProposalAfterOpeningFollowsTheFormatAfterUpdateItDoesNot) {
    format = "*T - *N";
    SetTag(decoder.tag, "Song", "Singer", "LP", "", "", 17);
    Open(103);
    EXPECT_EQ(f().proposal.text, "Song - Singer.mp3");
    format = " [*G] *B ";  // read at each use
    editor->Refresh();
    EXPECT_EQ(f().proposal.text, "[Rock] LP.mp3");
    editor->Update();
    EXPECT_EQ(f().proposal.text, "(Singer) Song.mp3");
    // The SI view proposes .rmp in both forms.
    WriteField(decoder.si->field[0], 512, "Song");
    WriteField(decoder.si->field[1], 512, "Singer");
    WriteField(decoder.si->field[2], 512, "LP");
    WriteField(decoder.si->field[5], 512, "Rock");
    format = "*T - *N";
    Open(4);
    EXPECT_EQ(f().proposal.text, "Song - Singer.rmp");
    EXPECT_EQ(f().genreIndex, 17);
    editor->Update();
    EXPECT_EQ(f().proposal.text, "(Singer) Song.rmp");
    // A blank template proposes the extension alone.
    format = "  ";
    Open(103);
    EXPECT_EQ(f().proposal.text, ".mp3");
    // A file decoded through FFmpeg keeps its extension in both forms.
    format = "*T - *N";
    state.CurrentFile = "/music/b.Flac";
    Open(105);
    EXPECT_EQ(f().proposal.text, "Song - Singer.Flac");
    editor->Update();
    EXPECT_EQ(f().proposal.text, "(Singer) Song.Flac");
    // So does a tagged WAVE file, PCM or carrying MPEG audio.
    for (const int16_t type : {101, 102}) {
        state.CurrentFile = "/music/c.Wav";
        Open(type);
        EXPECT_EQ(f().proposal.text, "Song - Singer.Wav") << type;
        editor->Update();
        EXPECT_EQ(f().proposal.text, "(Singer) Song.Wav") << type;
    }
}

TEST_F(Editor, AddTagWritesEmptyBoxesThenShowsTheId3View) {
    Open(3);
    ASSERT_TRUE(f().addEnabled);
    typeAfterDetect = 103;
    editor->AddTag();
    EXPECT_EQ(CutAtNul(ReadField(decoder.written.title, 128)), "");
    EXPECT_EQ(decoder.written.genre, -1);
    EXPECT_EQ(f().view, View::Id3);
    EXPECT_TRUE(f().updateEnabled);
    EXPECT_FALSE(f().addEnabled);
    // A refused add only disables the button.
    Open(3);
    decoder.setResult = 0;
    editor->AddTag();
    EXPECT_FALSE(f().addEnabled);
    EXPECT_EQ(f().view, View::None);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Editor, ConvertToRmpBuildsTheSiRecordFromTheTag) {
    SetTag(decoder.tag, U("題名"), "A", "B", "2001", "C", 17);
    Open(103);
    typeAfterDetect = 104;
    editor->Convert();
    const int rmp = decoder.calls.indexOf("changeRmp /music/a.mp3");
    ASSERT_GE(rmp, 0);
    EXPECT_GT(decoder.calls.indexOf("setListInfoExVB /music/a.mp3"), rmp);
    const SiInfo& w = *decoder.writtenSi;
    EXPECT_EQ(Si(w, 0), U("題名"));
    EXPECT_EQ(Si(w, 1), "A");
    EXPECT_EQ(Si(w, 2), "B");
    EXPECT_EQ(Si(w, 3), "C");
    EXPECT_EQ(Si(w, 4), "2001");
    EXPECT_EQ(Si(w, 5), "Rock");
    EXPECT_EQ(Si(w, 9), "Quorvex with VBMP3");
    for (int i : {6, 7, 8, 10, 11, 16}) EXPECT_EQ(Si(w, i), "") << i;
    EXPECT_EQ(f().view, View::Si);
    EXPECT_EQ(f().convertCaption, U("削除"));
    typeAfterDetect = 103;
    editor->Convert();
    EXPECT_TRUE(decoder.calls.contains("changeMp3 /music/a.mp3"));
    EXPECT_EQ(f().view, View::Id3);
}

TEST_F(Editor, StreamInfoAtTheEndOfRefreshAndLeftAloneWithoutAStream) {
    decoder.mpegResult = 1;
    decoder.mpeg.value[0] = 1;
    decoder.mpeg.value[1] = 3;
    decoder.mpeg.value[4] = 1;
    decoder.mpeg.value[9] = 44100;
    decoder.mpeg.value[13] = 245;
    Open(103);
    EXPECT_EQ(f().info1, "Mpeg1.0 Layer-3 / 128kbit / 44,100Hz / JointStereo");
    EXPECT_EQ(f().info2, "245sec (04:05) / 000frames / 000KB");
    EXPECT_TRUE(f().flags[3]);
    // A MIDI track: no stream, the lines stay as they were.
    decoder.mpegResult = 0;
    state.CurrentFile = "/music/a.mid";
    state.FileType = 10;
    editor->ShowStreamInfo();
    EXPECT_EQ(f().info1, "Mpeg1.0 Layer-3 / 128kbit / 44,100Hz / JointStereo");
    // A tagged PCM WAVE or FLAC file has no MPEG stream: the lines and the
    // flags are its own, never the previous MP3's.
    decoder.formatResult = 1;
    std::strcpy(decoder.format.name, "FLAC");
    decoder.format.sampleRate = 48000;
    decoder.format.channels = 2;
    decoder.format.bitsPerSample = 24;
    decoder.format.lengthSec = 61;
    decoder.format.bitRate = 2000;
    decoder.format.fileSize = 4096;
    state.CurrentFile = "/music/b.flac";
    Open(105);
    EXPECT_EQ(f().info1, "FLAC / 2000kbit / 48,000Hz / 24bit / Stereo");
    EXPECT_EQ(f().info2, "061sec (01:01) / 004KB");
    EXPECT_EQ(f().flags, (std::array<bool, 6>{}));
    // One the decoder cannot describe shows empty lines.
    decoder.formatResult = 0;
    state.CurrentFile = "/music/c.wav";
    Open(101);
    EXPECT_EQ(f().info1, "");
    EXPECT_EQ(f().info2, "");
    EXPECT_EQ(f().flags, (std::array<bool, 6>{}));
}

class Rename : public Editor {
  protected:
    void SetUp() override {
        Editor::SetUp();
        ASSERT_TRUE(dir.isValid());
        state.CurrentFile = dir.filePath("old.mp3");
        QFile f(state.CurrentFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("audio bytes");
        f.close();
        SetTag(decoder.tag, "T?", "A", "", "", "", 0);
        Open(103);
        decoder.calls.clear();
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(Rename, MovesTheFileUpdatesTheRowsAndReloads) {
    ASSERT_EQ(f().proposal.text, "(A) T?.mp3");  // "?" is a fine name here
    const QString old = state.CurrentFile;
    editor->Rename();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(decoder.calls.value(0), "close");
    EXPECT_EQ(Files(), QStringList{"(A) T?.mp3"});
    EXPECT_EQ(state.CurrentFile, dir.filePath("(A) T?.mp3"));
    EXPECT_EQ(renamed, QStringList({old, state.CurrentFile}));
    EXPECT_EQ(folderRefreshes, 1);
    EXPECT_EQ(loads, 1);
}

TEST_F(Rename, UnsafeNamesAreRefusedAndTheFileStays) {
    const QString old = state.CurrentFile;
    for (const QString& name :
         {QString(""), QString("  "), QString("() T.mp3"), QString("../up.mp3"),
          QString("sub/x.mp3"), QString("/tmp/x.mp3"), QString("."), QString(".."),
          QString("nul") + QChar(0) + ".mp3", "a." + QString(300, 'x'),
          QString(".mp3")}) {  // a blank template's proposal: only an extension
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        editor->EditProposal(name);
        editor->Rename();
        EXPECT_EQ(messages, QStringList{U("ファイル名が不正です")});
        EXPECT_EQ(state.CurrentFile, old);
        EXPECT_EQ(Files(), QStringList{"old.mp3"});
    }
    EXPECT_FALSE(decoder.calls.contains("close"));  // the file stays open
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(renamed.isEmpty());
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "audio bytes");
    EXPECT_FALSE(QFile::exists(dir.path() + "/../up.mp3"));
    EXPECT_FALSE(QFile::exists("/tmp/x.mp3"));
}

TEST_F(Rename, AnExistingFileIsNeverOverwritten) {
    QFile other(dir.filePath("taken.mp3"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other file");
    other.close();
    const QString old = state.CurrentFile;
    editor->EditProposal("taken.mp3");
    editor->Rename();
    EXPECT_EQ(messages, QStringList{U("ファイル名変換エラー")});
    EXPECT_EQ(state.CurrentFile, old);
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_EQ(loads, 0);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "other file");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "audio bytes");
    // Closed in the decoder; the reload button opens the same file again.
    EXPECT_TRUE(decoder.calls.contains("close"));
    editor->Reload();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(state.TrackFromList, 0);
}

TEST_F(Rename, TheSameNameOnlyReloads) {
    editor->EditProposal(" old.mp3 ");
    editor->Rename();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_EQ(state.CurrentFile, dir.filePath("old.mp3"));
    EXPECT_EQ(loads, 1);
}

TEST_F(Rename, ALongNameIsCutBeforeItsExtension) {
    editor->EditProposal(QString(200, QChar(0x6B4C)) + ".mp3");  // 600 bytes of 歌
    editor->Rename();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Files(), QStringList{QString(83, QChar(0x6B4C)) + ".mp3"});
}

}  // namespace
}  // namespace quorvex::tags

namespace quorvex::tags {
namespace {

TEST_F(Rename, TheTracksLyricsFilesGoWithIt) {
    for (const char* ext : {"lrc", "kra"}) {
        QFile f(dir.filePath(QString("old.") + ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ext);
    }
    editor->Rename();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Files(), QStringList({"(A) T?.kra", "(A) T?.lrc", "(A) T?.mp3"}));
}

}  // namespace
}  // namespace quorvex::tags
