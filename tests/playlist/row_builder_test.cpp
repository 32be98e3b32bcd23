// Row cells in tag mode and file-name mode, the MIDI title rule and the
// file-name template read backwards.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "playlist/midi_info.h"
#include "playlist/name_template.h"
#include "playlist/row_builder.h"
#include "../support/bounded_child.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

struct FakeInfo {
    QByteArray title, artist, album;
    int32_t seconds = 0;
    QStringList asked;
};

RowBuilder TagBuilder(FakeInfo& info) {
    return RowBuilder(
        [&info](const QString& path, TagInfo* tag, MpegInfo* mpeg) {
            info.asked << path;
            std::memcpy(tag->title, info.title.constData(), static_cast<size_t>(info.title.size()));
            std::memcpy(tag->artist, info.artist.constData(),
                        static_cast<size_t>(info.artist.size()));
            std::memcpy(tag->album, info.album.constData(), static_cast<size_t>(info.album.size()));
            mpeg->value[13] = info.seconds;
        },
        [] { return RowOptions{true, false, {}}; });
}

QStringList Cells(const PlaylistRow& r) {
    return {r.cells[0], r.cells[1], r.cells[2], r.cells[3], r.cells[4]};
}

TEST(RowBuilderTest, TagModeCellsAndPlaceholders) {
    struct Case {
        const char* name;
        QString path;
        QByteArray title, artist, album;
        int32_t seconds;
        QStringList cells;  // first four
        bool asksDecoder;
    };
    const Case cases[] = {
        {"no tag, no stream", "/m/a.mp3", "", "", "", 0,
         {"- no title -", "- no name -", "----", ""}, true},
        {"blank title counts as missing, blanks elsewhere stay", "/m/a.mp3", "   ", "Art  ",
         "Alb", 59, {"- no title -", "Art  ", "Alb", "00:59"}, true},
        {"60 s", "/m/a.MP3", "T", "A", "B", 60, {"T", "A", "B", "01:00"}, true},
        {"6000 s", "/m/a.wav", "T", "A", "B", 6000, {"T", "A", "B", "100:00"}, true},
        {"rmp", "/m/a.rmp", "T", "", "", 3599, {"T", "- no name -", "----", "59:59"}, true},
        {"flac", "/m/a.FLAC", "T", "A", "B", 61, {"T", "A", "B", "01:01"}, true},
        {"opus", "/m/a.opus", "T", "A", "B", 5, {"T", "A", "B", "00:05"}, true},
        {"wavpack: a two-letter extension", "/m/a.wv", "T", "A", "B", 5, {"T", "A", "B", "00:05"}, true},
        {"m4a", "/m/a.m4a", "", "", "", 0, {"- no title -", "- no name -", "----", ""}, true},
        {"unknown", "/m/a.xyz", "T", "A", "B", 5, {"-----------", "-----------", "----", "----"}, false},
        {"cd track", "/dev/sr0/Track02.cda", "T", "A", "B", 10,
         {"-----------", "-----------", "----", "----"}, false},
        {"wma", "/m/x.wma", "", "", "", 0, {"-----------", "-----------", "----", "----"}, false},
        {"missing midi", "/nowhere/x.MID", "", "", "", 0,
         {"- no title -", "-----------", "----", "----"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInfo info{c.title, c.artist, c.album, c.seconds, {}};
        const PlaylistRow row = TagBuilder(info).build(c.path);
        EXPECT_EQ(Cells(row), c.cells + QStringList{c.path});
        EXPECT_EQ(info.asked.size(), c.asksDecoder ? 1 : 0);
    }
}

TEST(RowBuilderTest, TagFieldShownUpToItsNul) {
    FakeInfo info{QByteArray("Title\0junk", 10), "", "", 0, {}};
    EXPECT_EQ(TagBuilder(info).build("/a.mp3").cells[0], "Title");
}

TEST(RowBuilderTest, FileNameMode) {
    RowBuilder b({}, [] { return RowOptions{}; });
    EXPECT_EQ(Cells(b.build("/music/dir/song.mp3")),
              QStringList({"/music/dir/", "song.mp3", "", "", "/music/dir/song.mp3"}));
    EXPECT_EQ(Cells(b.build("song.mp3")), QStringList({"", "song.mp3", "", "", "song.mp3"}));
}

TEST(RowBuilderTest, EstimatedFromFileNameWithTheStandardFormat) {
    struct Case {
        QString format, path;
        QStringList cells;
    };
    const Case cases[] = {
        {"(*N) *T", "/m/(Artist X) Song (live).mp3", {"Song (live)", "Artist X", ""}},
        {"*n - *b - *t", "/m/A - Album - T - x.mp3", {"T - x", "A", "Album"}},
        {"(*N) *T", "/m/no parens.mp3", {"no parens", "", ""}},          // no match
        {"**T *T", "/m/*T song.mp3", {"song", "", ""}},                   // "**" is a star
        {"[*N].*T", "/m/[a.b].c.mp3", {"c", "a.b", ""}},                 // dots are literal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString() + " " + c.path.toStdString());
        RowBuilder b({}, [&] { return RowOptions{false, true, c.format}; });
        const PlaylistRow r = b.build(c.path);
        EXPECT_EQ(QStringList({r.cells[0], r.cells[1], r.cells[2]}), c.cells);
        EXPECT_EQ(r.path(), c.path);
    }
    // A format without codes (or too short) gives the plain file-name row.
    RowBuilder plain({}, [] { return RowOptions{false, true, "*"}; });
    EXPECT_EQ(plain.build("/m/a.mp3").cells[0], "/m/");
    RowBuilder noCodes({}, [] { return RowOptions{false, true, "*G only"}; });
    EXPECT_EQ(noCodes.build("/m/a.mp3").cells[1], "a.mp3");
}

QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray out(id);
    const auto n = static_cast<uint32_t>(body.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    return out + body;
}
QByteArray Meta(int type, const QByteArray& text) {
    return QByteArray("\x00\xFF", 2) + static_cast<char>(type) + static_cast<char>(text.size()) +
           text;
}
QByteArray Header(int tracks) {
    return Chunk("MThd", QByteArray("\x00\x01\x00", 3) + static_cast<char>(tracks) +
                             QByteArray("\x01\xE0", 2));
}

TEST(MidiInfoTest, TitleRule) {
    struct Case {
        const char* name;
        QByteArray file;
        QString title, copyright;
    };
    const QByteArray eot("\x00\xFF\x2F\x00", 4);
    const Case cases[] = {
        {"one track: the name wins over the text",
         Header(1) + Chunk("MTrk", Meta(1, "text") + Meta(3, "name") + Meta(2, "(c)") + eot),
         "name", "(c)"},
        {"two tracks, both events in the first: the text wins",
         Header(2) + Chunk("MTrk", Meta(1, "text") + Meta(3, "name") + eot) +
             Chunk("MTrk", Meta(2, "late (c)") + eot),
         "text", ""},
        {"text only in the second track: the first track's name",
         Header(2) + Chunk("MTrk", Meta(3, "name") + eot) + Chunk("MTrk", Meta(1, "t2") + eot),
         "name", ""},
        {"only name event beyond the first track: no title even with a text event",
         Header(2) + Chunk("MTrk", Meta(1, "text") + eot) + Chunk("MTrk", Meta(3, "n2") + eot),
         "", ""},
        {"one track with only a text event", Header(1) + Chunk("MTrk", Meta(1, "solo") + eot),
         "solo", ""},
        {"length beyond the end takes what exists",
         Header(1) + Chunk("MTrk", QByteArray("\x00\xFF\x03\x40", 4) + "short"), "short", ""},
        {"length byte beyond the end", Header(1) + QByteArray("MTrk\xFF\x03", 6), "", ""},
        {"no MThd", Chunk("MTrk", Meta(3, "name")), "", ""},
        {"ends inside the header", QByteArray("MThd\x00\x00\x00\x06\x00", 9), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiInfo m = ParseMidiInfo(c.file);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.copyright, c.copyright);
    }
    const MidiInfo h = ParseMidiInfo(Header(2) + Chunk("MTrk", eot));
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.tracks, 2);
    EXPECT_EQ(h.division, 480);
}

TEST(MidiInfoTest, EveryCutOfAFileReadsWithinBounds) {
    const QByteArray eot("\x00\xFF\x2F\x00", 4);
    const QByteArray file = Header(2) + Chunk("MTrk", Meta(2, "(c) x") + Meta(3, "name") + eot) +
                            Chunk("MTrk", Meta(1, "t") + eot);
    for (int n = 0; n <= file.size(); ++n) {
        const MidiInfo m = ParseMidiInfo(file.left(n));  // ASan checks the reads
        EXPECT_LE(m.title.size(), 4);
    }
    EXPECT_EQ(ParseMidiInfo(file).title, "name");
    EXPECT_EQ(ParseMidiInfo(file).copyright, "(c) x");
}

// Reading a small file takes memory in proportion to it, not the size cap:
// with 16 MiB of address space to spare the title still reads.
TEST(MidiInfoTest, SmallFileReadsWithinLittleMemory) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/small.mid";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Header(1) + Chunk("MTrk", Meta(3, "name") + QByteArray("\x00\xFF\x2F\x00", 4)));
    f.close();
    const auto run = bounded_child::Run(
        [&] { return ReadMidiInfo(path).title == "name"; }, bounded_child::AddressSpaceBytes() + (16u << 20), 30);
    EXPECT_TRUE(run.ok) << run.what;
}

TEST(MidiInfoTest, RowOfAMidiFileShowsItsTitle) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/song.mid";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Header(1) + Chunk("MTrk", Meta(3, "\x83\x65\x83\x58\x83\x67")));  // CP932
    f.close();
    FakeInfo info;
    const PlaylistRow r = TagBuilder(info).build(path);
    EXPECT_EQ(r.cells[0], QString::fromUtf8("テスト"));
    EXPECT_EQ(r.cells[1], "-----------");
}

}  // namespace
}  // namespace quorvex::playlist
