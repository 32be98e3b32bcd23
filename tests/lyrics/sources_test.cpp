// Where a track's lyrics are found: the search order, the type-label mark,
// the untimed text, and lyrics files that are huge, binary or not files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "lyrics/lyrics_sources.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/lyrics/lyrics_fakes.h"

namespace quorvex::lyrics {
namespace {

using testing::LyricsDecoder;

TEST(LyricsNames, BaseNameKeepsEveryDotButTheExtension) {
    EXPECT_EQ(LyricsBaseName("/a/b.c.mp3"), "b.c.");
    EXPECT_EQ(LyricsBaseName("/music/song.mp3"), "song.");
    EXPECT_EQ(LyricsBaseName("/dotted.dir/song"), "song.");  // a folder's dot is no extension
    EXPECT_EQ(LyricsCandidates("/a/b.c.mp3", "/lyr/"),
              QStringList({"/lyr/b.c.kra", "/a/b.c.kra", "/lyr/b.c.lrc", "/a/b.c.lrc",
                           "/lyr/b.c.txt", "/a/b.c.txt"}));
    // An empty lyrics folder leaves bare names (the current folder's).
    EXPECT_EQ(LyricsCandidates("/a/s.mp3", "").first(), "s.kra");
}

TEST(LyricsNames, MarkIsNeverDoubled) {
    struct Case {
        const char* caption;
        const char* mark;
        const char* result;
    } cases[] = {
        {"MP3", "+W", "MP3+W"},   {"MP3+W", "+W", "MP3+W"}, {"MP3+L", "+W", "MP3+L"},
        {"RMP", "+L", "RMP+L"},   {"", "+W", "+W"},         {"+", "+W", "++W"},
        {"A+B", "+W", "A+B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkedTypeLabel(c.caption, c.mark), c.result) << c.caption << " " << c.mark;
    }
}

class LyricsSearch : public ::testing::Test {
  protected:
    LyricsSearch() {
        track = dir.path() + "/music/song.mp3";
        lyricsDir = dir.path() + "/lyrics/";
        QDir().mkpath(dir.path() + "/music");
        QDir().mkpath(lyricsDir);
        state.CurrentFile = track;
        state.FileType = 3;
        view.labels[7] = "MP3";
    }
    void Find() {
        SourceContext c{decoder, state, options, view, [this](const QString& t) { text2 = t; }};
        FindLyrics(c);
    }
    QString Music(const QString& name) { return dir.path() + "/music/" + name; }
    QString Lyr(const QString& name) { return lyricsDir + name; }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString track, lyricsDir;
    LyricsDecoder decoder;
    player::PlayerState state;
    settings::OptionsWindow options;
    fakes::FakeMainView view;
    QString text2 = "untouched";
};

TEST_F(LyricsSearch, OrderTable) {
    options.LyricsDir.setText(lyricsDir);
    const QStringList files = {Lyr("song.kra"), Music("song.kra"), Lyr("song.lrc"),
                               Music("song.lrc"), Lyr("song.txt"), Music("song.txt")};
    struct Case {
        int16_t fileType;
        int check9;
        QStringList expected;  // the lyrics calls made, in order
    } cases[] = {
        // No tag flag: the six files, never the tag.
        {3, 0, files},
        {3, 1, files},
        // The flag: the files, then the tag.
        {1003, 0, files + QStringList{"readLyrics3Data"}},
        // The flag and Check9: the tag, then the files.
        {1103, 1, QStringList{"readLyrics3Data"} + files},
    };
    for (const Case& c : cases) {
        decoder.calls.clear();
        state.FileType = c.fileType;
        options.Check9.setValue(c.check9);
        Find();
        QStringList calls;
        for (const QString& call : decoder.calls) {
            if (call.startsWith("setLyricsFile "))
                calls << call.mid(14);
            else if (call == "readLyrics3Data")
                calls << call;
        }
        EXPECT_EQ(calls, c.expected) << c.fileType << " " << c.check9;
        EXPECT_EQ(decoder.count("clearLyrics"), c.fileType >= 1000 ? 1 : 0);
        EXPECT_EQ(state.LyricsPresent, 0);
        EXPECT_EQ(view.labels[7], "MP3");
        EXPECT_EQ(text2, "untouched");
    }
}

TEST_F(LyricsSearch, KraBeatsLrcAcrossFolders) {
    options.LyricsDir.setText(lyricsDir);
    decoder.acceptedFiles = {Lyr("song.lrc"), Music("song.kra"), Lyr("song.txt")};
    decoder.fileTimed = true;
    Find();
    EXPECT_EQ(decoder.tried.last(), Music("song.kra"));
    EXPECT_EQ(decoder.tried.size(), 2);
    EXPECT_EQ(state.LyricsPresent, 1);
    EXPECT_EQ(view.labels[7], "MP3+W");
    // The lyrics folder's file comes first within one extension.
    decoder.tried.clear();
    decoder.acceptedFiles = {Lyr("song.lrc"), Music("song.lrc")};
    Find();
    EXPECT_EQ(decoder.tried.last(), Lyr("song.lrc"));
    EXPECT_EQ(view.labels[7], "MP3+W");  // found again: still one mark
}

TEST_F(LyricsSearch, TagFirstOrLastByCheck9) {
    state.FileType = 1003;
    decoder.hasTag = true;
    decoder.tagTimed = true;
    decoder.acceptedFiles = {Music("song.lrc")};
    decoder.fileTimed = true;
    Find();  // files first: the file wins
    EXPECT_EQ(view.labels[7], "MP3+W");
    EXPECT_EQ(decoder.count("readLyrics3Data"), 0);
    const qsizetype triedFirst = decoder.tried.size();
    view.labels[7] = "MP3";
    options.Check9.setValue(1);
    Find();  // the tag first
    EXPECT_EQ(view.labels[7], "MP3+L");
    EXPECT_EQ(state.LyricsPresent, 1);
    EXPECT_EQ(decoder.tried.size(), triedFirst);  // no file tried after the tag
    // A file with a tag but without the flag: only files.
    view.labels[7] = "MP3";
    state.FileType = 3;
    decoder.acceptedFiles.clear();
    Find();
    EXPECT_EQ(state.LyricsPresent, 0);
    EXPECT_EQ(view.labels[7], "MP3");
}

TEST_F(LyricsSearch, UntimedFileShowsItsLines) {
    Write(Music("song.txt"), "first\nsecond \x00 rest");
    decoder.acceptedFiles = {Music("song.txt")};
    Find();
    EXPECT_EQ(state.LyricsPresent, 2);
    EXPECT_EQ(text2, "first\r\nsecond");
    EXPECT_EQ(view.labels[7], "MP3+W");
}

TEST_F(LyricsSearch, UntimedTagTextGoesToTheTextBox) {
    state.FileType = 1003;
    options.Check9.setValue(1);
    decoder.hasTag = true;
    decoder.tagText = "  歌詞の\r\nテキスト  ";
    Find();
    EXPECT_EQ(state.LyricsPresent, 2);
    EXPECT_EQ(text2, "歌詞の\r\nテキスト");
    EXPECT_EQ(view.labels[7], "MP3+L");
    EXPECT_EQ(decoder.count("getFileLyrics3InfoVB " + track), 1);
}

TEST(LyricsText, EncodingsAndLineEnds) {
    EXPECT_EQ(UntimedFileText("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(UntimedFileText("\xEF\xBB\xBF  \xE6\xAD\x8C\n"), "歌\r\n");  // blanks trimmed
    EXPECT_EQ(UntimedFileText("\x89\xCC\x8E\x8C"), "歌詞");  // CP932
    const QByteArray utf16("\xFF\xFE\x4C\x6B\x0A\x00\x5E\x8A", 8);  // LE with BOM
    EXPECT_EQ(UntimedFileText(utf16), "歌\r\n詞");
    EXPECT_EQ(UntimedFileText(QByteArray("ok\0\xFF\xFE\x01", 6)), "ok");  // binary after a NUL
}

TEST(LyricsText, OnlyModestRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString big = dir.path() + "/big.txt";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxLyricsFileBytes + 1));
    }
    EXPECT_TRUE(ReadLyricsFileBytes(big).isEmpty());
    EXPECT_TRUE(ReadLyricsFileBytes(dir.path()).isEmpty());
    EXPECT_TRUE(ReadLyricsFileBytes(dir.path() + "/missing.txt").isEmpty());
    // A pipe named like a lyrics file never holds the load up.
    const QString fifo = dir.path() + "/song.txt";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ReadLyricsFileBytes(fifo).isEmpty());
    EXPECT_LT(t.elapsed(), 1000);
}

}  // namespace
}  // namespace quorvex::lyrics
