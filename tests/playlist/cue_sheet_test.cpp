// Cue sheets of albums: their text in every encoding they come in, what is
// refused, the track paths, and their rows through list and playlist files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "fake_player.h"
#include "platform/cue_sheet.h"
#include "playlist/cue_rows.h"
#include "playlist/playlists.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

using platform::CueKind;

// Two tracks in one file; the second starts at 1:02:30 (62.4 s).
const QString kSheet = QString::fromUtf8(
    "REM GENRE J-Pop\r\n"
    "PERFORMER \"初音ミク\"\r\n"
    "TITLE \"夏のアルバム\"\r\n"
    "FILE \"album.flac\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"夜明けの歌\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"雨音\"\r\n"
    "    PERFORMER \"鏡音リン\"\r\n"
    "    INDEX 00 01:00:00\r\n"
    "    INDEX 01 01:02:30\r\n");

QByteArray Encoded(QStringConverter::Encoding e, bool bom) {
    QStringEncoder enc(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return enc(kSheet);
}

QByteArray Cp932(const QString& text) {
    QStringEncoder enc("Shift_JIS");
    EXPECT_TRUE(enc.isValid());
    return enc(text);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CueSheetText, EveryEncodingReadsTheSameSheet) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", Encoded(QStringConverter::Utf8, false)},
        {"UTF-8 with a byte-order mark", Encoded(QStringConverter::Utf8, true)},
        {"UTF-16LE with a byte-order mark", Encoded(QStringConverter::Utf16LE, true)},
        {"UTF-16BE with a byte-order mark", Encoded(QStringConverter::Utf16BE, true)},
        {"CP932", Cp932(kSheet)},
        {"EUC-JP", [] {
             QStringEncoder enc("EUC-JP");
             return QByteArray(enc(kSheet));
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueKind kind = CueKind::Refused;
        const auto sheet = platform::ParseCueSheet(platform::DecodeCueText(c.bytes), "/music", &kind);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(kind, CueKind::Album);
        EXPECT_EQ(sheet->title, QString::fromUtf8("夏のアルバム"));
        ASSERT_EQ(sheet->tracks.size(), 2u);
        const auto& a = sheet->tracks[0];
        const auto& b = sheet->tracks[1];
        EXPECT_EQ(a.number, 1);
        EXPECT_EQ(a.title, QString::fromUtf8("夜明けの歌"));
        EXPECT_EQ(a.performer, QString::fromUtf8("初音ミク"));  // the sheet's
        EXPECT_EQ(a.file, QStringLiteral("/music/album.flac"));
        EXPECT_EQ(a.start, 0);
        EXPECT_EQ(a.end, (60 + 2) * 75 + 30);  // INDEX 01 of the next, not its INDEX 00
        EXPECT_EQ(b.title, QString::fromUtf8("雨音"));
        EXPECT_EQ(b.performer, QString::fromUtf8("鏡音リン"));
        EXPECT_EQ(b.start, (60 + 2) * 75 + 30);
        EXPECT_EQ(b.end, 0);  // to the file's end
    }
}

// What other programs write: keywords in lower case, a file type of its
// own, lines of keywords libcue does not know, comments.
TEST(CueSheetText, SheetsOfOtherWritersRead) {
    const char* text =
        "rem DISCID 12345\nREM COMMENT \"ExactAudioCopy v1.0\"\ncatalog 0000000000000\n"
        "title \"Mixed Case\"\nfile \"a.flac\" flac\n  track 01 audio\n    flags DCP\n"
        "    Title \"One\"\n    isrc JPXX00000001\n    X-VENDOR \"something\"\n"
        "    index 01 00:00:00\n  TRACK 02 Audio\n    INDEX 01 00:10:00\n";
    platform::CueKind kind = platform::CueKind::Refused;
    const auto sheet = platform::ParseCueSheet(QString::fromUtf8(text), "/m", &kind);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(kind, platform::CueKind::Album);
    EXPECT_EQ(sheet->title, QStringLiteral("Mixed Case"));
    ASSERT_EQ(sheet->tracks.size(), 2u);
    EXPECT_EQ(sheet->tracks[0].title, QStringLiteral("One"));
    EXPECT_EQ(sheet->tracks[0].file, QStringLiteral("/m/a.flac"));
    EXPECT_EQ(sheet->tracks[0].end, 750);
}

// Sheets of other languages in their legacy character sets.
TEST(CueSheetText, WesternSheetsInWindows1252) {
    const QByteArray bytes =
        "PERFORMER \"Bj\xf6rk Gu\xf0mundsd\xf3ttir\"\r\nTITLE \"Caf\xe9 \xe0 la cr\xe8me\"\r\n"
        "FILE \"a.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Na\xefve r\xeaverie, \xfc" "ber alles\"\r\n"
        "    INDEX 01 00:00:00\r\n";
    const auto sheet = platform::ParseCueSheet(platform::DecodeCueText(bytes), "/m", nullptr);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, QString::fromUtf8("Café à la crème"));
    EXPECT_EQ(sheet->performer, QString::fromUtf8("Björk Guðmundsdóttir"));
    EXPECT_EQ(sheet->tracks.at(0).title, QString::fromUtf8("Naïve rêverie, über alles"));
}

TEST(CueSheetText, OddSheetsAreRefusedOrTakenAsDiscImages) {
    struct Case {
        const char* name;
        const char* text;
        CueKind kind;
    };
    const Case cases[] = {
        {"a disc image", "FILE \"d.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         CueKind::CdImage},
        {"a data track", "FILE \"d.img\" WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         CueKind::CdImage},
        {"no FILE", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", CueKind::Refused},
        {"a huge track number", "FILE \"a.wav\" WAVE\nTRACK 4294967297 AUDIO\nINDEX 01 00:00:00\n",
         CueKind::Refused},
        {"track 0", "FILE \"a.wav\" WAVE\nTRACK 00 AUDIO\nINDEX 01 00:00:00\n", CueKind::Refused},
        {"tracks out of order",
         "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:10:00\n",
         CueKind::Refused},
        {"a repeated track",
         "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:10:00\n",
         CueKind::Refused},
        {"times going back",
         "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n",
         CueKind::Refused},
        {"a huge index number", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 4000 00:00:00\n",
         CueKind::Refused},
        {"no INDEX 01", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", CueKind::Refused},
        {"no tracks", "FILE \"a.wav\" WAVE\nTITLE \"x\"\n", CueKind::Refused},
        {"empty", "", CueKind::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueKind kind = CueKind::Album;
        EXPECT_FALSE(platform::ParseCueSheet(QString::fromUtf8(c.text), "/m", &kind));
        EXPECT_EQ(kind, c.kind);
    }
    CueKind kind = CueKind::Album;
    const QString longLine = "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"" + QString(5000, 'x') +
                             "\"\nINDEX 01 00:00:00\n";
    EXPECT_FALSE(platform::ParseCueSheet(longLine, "/m", &kind));
    EXPECT_FALSE(platform::ParseCueSheet(QStringLiteral("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\n") +
                                             QChar(0) + "INDEX 01 00:00:00\n",
                                         "/m", &kind));
}

TEST(CueSheetFiles, FindsTheAudioFileAndRefusesWhatIsNoSheet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // The sheet names the WAVE file the album was ripped to; it was encoded to FLAC.
    WriteFile(d + "/Album.FLAC", "x");
    WriteFile(d + "/a.cue", "FILE \"album.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    const auto sheet = platform::ReadCueSheet(d + "/a.cue");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tracks.at(0).file, d + "/Album.FLAC");
    // Written on another computer: its folder is not here.
    WriteFile(d + "/b.cue", "FILE \"C:\\Rips\\album.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_EQ(platform::ReadCueSheet(d + "/b.cue")->tracks.at(0).file, d + "/Album.FLAC");
    // Too large for a sheet, a folder, a missing file.
    WriteFile(d + "/big.cue", QByteArray(platform::kMaxCueSheetBytes + 1, ' '));
    EXPECT_FALSE(platform::ReadCueSheet(d + "/big.cue"));
    EXPECT_FALSE(platform::ReadCueSheet(d));
    EXPECT_FALSE(platform::ReadCueSheet(d + "/none.cue"));
}

TEST(CueTrackPaths, SplitOnlyWhatTheyMake) {
    QString cue;
    int n = 0;
    ASSERT_TRUE(platform::SplitCueTrackPath(platform::CueTrackPath("/m/a b.cue", 7), &cue, &n));
    EXPECT_EQ(cue, QStringLiteral("/m/a b.cue"));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(platform::SplitCueTrackPath("/m/X.CUE?99", &cue, &n));
    for (const char* p : {"/m/a.cue", "/m/a.cue?", "/m/a.cue?0", "/m/a.cue?100", "/m/a.cue?1x",
                          "/m/a.flac?1", "/m/a.cue?-1", "?1", "/m/a.cue?1/b.mp3"})
        EXPECT_FALSE(platform::SplitCueTrackPath(QString::fromUtf8(p), nullptr, nullptr)) << p;
}

class CueRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        d = dir.path();
        lists.setPort(player.port());
        WriteFile(d + "/album.flac", "not decoded here");
        WriteFile(d + "/album.cue", Cp932(kSheet));
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList cells(int list, int column) const {
        QStringList out;
        for (int i = 0; i < lists.rowCount(list); ++i) out << lists.list(list).cell(i, column);
        return out;
    }

    QTemporaryDir dir;
    QString d;
    testing::FakePlayer player;
    Playlists lists;
};

TEST_F(CueRowsTest, ASheetAddsOneRowPerTrackWithItsTitles) {
    lists.DropItems({d + "/album.cue"}, 1);
    EXPECT_EQ(cells(1, kColPath),
              QStringList({d + "/album.cue?1", d + "/album.cue?2"}));
    EXPECT_EQ(cells(1, kColTitle),
              QStringList({QString::fromUtf8("夜明けの歌"), QString::fromUtf8("雨音")}));
    EXPECT_EQ(cells(1, kColArtist),
              QStringList({QString::fromUtf8("初音ミク"), QString::fromUtf8("鏡音リン")}));
    EXPECT_EQ(cells(1, kColAlbum), QStringList(2, QString::fromUtf8("夏のアルバム")));
    EXPECT_EQ(lists.list(1).cell(0, kColTime), QStringLiteral("01:02"));

    // Named on the command line (or opened from the desktop): the rows join
    // the current list and the first is the one to play.
    player.CurrentListNo = 2;
    EXPECT_EQ(lists.AppendPlaylistToCurrent(d + "/album.cue"), d + "/album.cue?1");
    EXPECT_EQ(lists.rowCount(2), 2);

    // A disc image's sheet adds no row.
    WriteFile(d + "/disc.cue", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_EQ(lists.AppendPlaylistToCurrent(d + "/disc.cue"), QString());
}

TEST_F(CueRowsTest, RowsRoundTripThroughListAndPlaylistFiles) {
    lists.DropItems({d + "/album.cue"}, 0);
    lists.AddRow("/music/plain.mp3", 0);
    ASSERT_TRUE(lists.WriteListFile(d + "/Quorvex.m3u"));
    const QByteArray cue = (d + "/album.cue").toUtf8();
    const QByteArray flac = (d + "/album.flac").toUtf8();
    EXPECT_EQ(read(d + "/Quorvex.m3u"),
              "#ListA\r\n#EXTQVCUE:" + cue + "|1\r\n" + flac + "\r\n#EXTQVCUE:" + cue + "|2\r\n" +
                  flac + "\r\n/music/plain.mp3\r\n");

    Playlists again;
    testing::FakePlayer p;
    p.CurrentFile = d + "/album.cue?2";
    again.setPort(p.port());
    ASSERT_TRUE(again.ReadListFile(d + "/Quorvex.m3u"));
    ASSERT_EQ(again.rowCount(0), 3);
    EXPECT_EQ(again.list(0).path(1), d + "/album.cue?2");
    EXPECT_EQ(again.list(0).cell(1, kColTitle), QString::fromUtf8("雨音"));
    EXPECT_EQ(again.list(0).path(2), QStringLiteral("/music/plain.mp3"));
    EXPECT_EQ(p.ListPos[0], 1);  // the current track found by its track path

    // A playlist file saved from the list, read back as a playlist.
    ASSERT_TRUE(lists.WritePlaylistFile(d + "/saved.m3u", 0));
    EXPECT_EQ(read(d + "/saved.m3u"), read(d + "/Quorvex.m3u").mid(8));
    lists.LoadPlaylistFile(d + "/", "saved.m3u", 2);
    EXPECT_EQ(cells(2, kColPath), cells(0, kColPath));
    EXPECT_EQ(cells(2, kColTitle), cells(0, kColTitle));
}

TEST_F(CueRowsTest, ARowWhoseSheetIsGoneIsWrittenBackAsItWasRead) {
    // A relative sheet in a playlist file; the sheet and the plain path stay
    // in the list even while the sheet is missing.
    WriteFile(d + "/old.m3u", "#EXTM3U\r\n#EXTQVCUE:gone.cue|3\r\n/music/gone.flac\r\n");
    lists.LoadPlaylistFile(d + "/", "old.m3u", 0);
    ASSERT_EQ(lists.rowCount(0), 1);
    EXPECT_EQ(lists.list(0).path(0), d + "/gone.cue?3");
    ASSERT_TRUE(lists.WriteListFile(d + "/Quorvex.m3u"));
    EXPECT_EQ(read(d + "/Quorvex.m3u"),
              "#ListA\r\n#EXTQVCUE:" + (d + "/gone.cue").toUtf8() + "|3\r\n/music/gone.flac\r\n");
    // A malformed line is no cue row: the line after it is an ordinary row.
    WriteFile(d + "/bad.m3u", "#EXTQVCUE:x.flac|1\r\n/music/a.mp3\r\n#EXTQVCUE:a.cue|0\r\n/b.mp3\r\n");
    lists.LoadPlaylistFile(d + "/", "bad.m3u", 1);
    EXPECT_EQ(cells(1, kColPath), QStringList({"/music/a.mp3", "/b.mp3"}));
}

}  // namespace
}  // namespace quorvex::playlist
