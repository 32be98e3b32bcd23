// Tags, information fields, stream information and RMP conversion of
// libvbmp3, checked against lame-made files and mutagen as the independent
// reader and writer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "internal.h"
#include "tag_fixtures.h"
#include "text/text_codec.h"
#include "vbmp3.h"

namespace {

using vbmp3::text::CutUtf8;
using vbmp3::text::FillField;
using vbmp3::text::IsValidUtf8;
using vbmp3::text::LegacyToUtf8;
using vbmp3::text::ReadField;

// CP932 bytes of a few Japanese texts.
const std::string kNihongoCp932 = "\x93\xfa\x96\x7b\x8c\xea";   // 日本語
const std::string kKatakanaCp932 = "\xb1\xb0\xc3\xa8\xbd\xc4";  // ｱｰﾃｨｽﾄ (half-width)
const std::string kTitleCp932 = "\x83\x5e\x83\x43\x83\x67\x83\x8b";  // タイトル

// The program's side of a text field: left-aligned, blank-padded, cut.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, ' ', N);
    const std::string_view cut = CutUtf8(text, N);
    std::memcpy(field, cut.data(), cut.size());
}
template <size_t N>
std::string Get(const char (&field)[N]) {
    return vbmp3::text::Trim(std::string(field, strnlen(field, N)));
}

TagInfo Record(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, int genre) {
    TagInfo t;
    std::memset(&t, 0, sizeof t);
    Put(t.title, title);
    Put(t.artist, artist);
    Put(t.album, album);
    Put(t.year, year);
    Put(t.comment, comment);
    t.genre = genre;
    return t;
}

struct FileInfo {
    int32_t result;
    TagInfo tag;
    MpegInfo mpeg;
};
FileInfo GetFileInfo(const std::string& path) {
    FileInfo f;
    std::memset(&f, 0, sizeof f);
    f.result = vbmp3_getFileInfo(path.c_str(), &f.tag, &f.mpeg);
    return f;
}

// Bytes between an ID3v2 tag at the start and an ID3v1 tag at the end
// (computed here independently of the library).
std::string AudioOf(const std::string& file) {
    size_t begin = 0;
    if (file.compare(0, 3, "ID3") == 0 && file.size() >= 10) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data());
        begin = 10 + (size_t(p[6]) << 21 | size_t(p[7]) << 14 | size_t(p[8]) << 7 | p[9]);
    }
    size_t end = file.size();
    if (end >= begin + 128 && file.compare(end - 128, 3, "TAG") == 0) end -= 128;
    return file.substr(begin, end - begin);
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::string Utf8FromCp932(const std::string& s) { return LegacyToUtf8(s); }

class Vbmp3Tags : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { dir_ = new TempDir; }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void TearDown() override { SetOpenPath(""); }

    // A fresh copy of a cached lame file.
    std::string Copy(const std::string& src, const std::string& name) {
        const std::string dst = dir_->Path(name);
        WriteBytes(dst, ReadBytes(src));
        chmod(dst.c_str(), 0644);
        return dst;
    }
    std::string Plain() { return Lame(*dir_, "plain.mp3", "-b 128"); }

    static TempDir* dir_;
};
TempDir* Vbmp3Tags::dir_ = nullptr;

// ---- text rules ----

TEST(TagText, LegacyTextDecodesAsUtf8ThenCp932ThenLatin1) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"日本語", "日本語"},  // valid UTF-8 stays
        {kNihongoCp932, "日本語"},
        {kKatakanaCp932, "ｱｰﾃｨｽﾄ"},
        {"Caf\xe9", "Café"},  // no CP932 reading: ISO-8859-1
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LegacyToUtf8(c.in), c.out) << c.in;
}

TEST(TagText, FieldsCutAtTheWidthOnCharacterBoundaries) {
    char title[128];
    FillField(title, sizeof title, std::string(130, 'x'));
    EXPECT_EQ(ReadField(title, sizeof title), std::string(128, 'x'));

    char year[5];
    FillField(year, sizeof year, "198765");
    EXPECT_EQ(ReadField(year, sizeof year), "19876");

    // A three-byte character that would cross the width is left out whole.
    FillField(title, sizeof title, std::string(126, 'a') + "あ");
    EXPECT_EQ(ReadField(title, sizeof title), std::string(126, 'a'));
    EXPECT_EQ(title[126], '\0');

    // Blank padding and a character cut in two by the writer are dropped.
    char field[16];
    std::memcpy(field, "abc  \0zz        ", 16);
    EXPECT_EQ(ReadField(field, sizeof field), "abc");
    std::memset(field, ' ', sizeof field);
    EXPECT_EQ(ReadField(field, sizeof field), "");
    std::memcpy(field, "abcdefghijklmn\xe3\x81", 16);
    EXPECT_EQ(ReadField(field, sizeof field), "abcdefghijklmn");
}

TEST(TagText, GenreNames) {
    char name[64];
    struct Case {
        int number;
        const char* name;
        int result;
    } cases[] = {{0, "Blues", 1},  {17, "Rock", 1},      {79, "Hard Rock", 1},
                 {146, "JPop", 1}, {191, "Psybient", 1}, {192, "", 1},
                 {255, "", 1},     {256, "", 0},         {-1, "", 0}};
    for (const Case& c : cases) {
        std::memset(name, 'z', sizeof name);
        EXPECT_EQ(vbmp3_getGenre(c.number, name, sizeof name), c.result) << c.number;
        EXPECT_STREQ(name, c.name) << c.number;
    }
    EXPECT_EQ(vbmp3_getGenre(1, name, 4), 1);
    EXPECT_STREQ(name, "Cla");
    EXPECT_EQ(vbmp3_getGenre(1, nullptr, 4), 0);
}

// ---- reading ----

struct ReadCase {
    const char* name;
    std::string tag;  // bytes put before the audio
    std::string v1;   // bytes put after it
    const char *title, *artist, *album, *year, *comment;
    int genre;
    const char* genreText;
};

std::string Enc(int e, const std::string& s) { return std::string(1, static_cast<char>(e)) + s; }
std::string Utf16Le(const std::u16string& s, bool bom = true) {
    std::string out = bom ? "\xff\xfe" : "";
    for (char16_t c : s) out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}
std::string Utf16Be(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return out;
}
std::string Comm(int e, const std::string& desc, const std::string& text) {
    return Enc(
        e, "eng" + desc + (e == 1 || e == 2 ? std::string(2, '\0') : std::string(1, '\0')) + text);
}

std::vector<ReadCase> ReadCases() {
    const std::string v23Frames = Id3Frame(3, "TIT2", Enc(1, Utf16Le(u"ユニコード"))) +
                                  Id3Frame(3, "TPE1", Enc(0, kNihongoCp932)) +
                                  Id3Frame(3, "TALB", Enc(0, "Album")) +
                                  Id3Frame(3, "TYER", Enc(0, "1999")) +
                                  Id3Frame(3, "COMM", Comm(0, "iTunNORM", " 0000 0000")) +
                                  Id3Frame(3, "COMM", Comm(1, "", Utf16Le(u"コメント"))) +
                                  Id3Frame(3, "TCON", Enc(0, "(17)Rock"));
    // Extended header of 2.3: size 6, flags, padding size.
    const std::string ext23 = Be32(6) + std::string(6, '\0');
    // 2.4 extended header: sync-safe size including itself, one flag byte.
    const std::string ext24 = SyncSafe(6) + std::string{1, 0};
    const std::string dataLen = SyncSafe(static_cast<uint32_t>(Enc(1, Utf16Le(u"ÿþ")).size()));
    return {
        {"v2.2 Latin-1",
         Id3Tag(2,
                Id3Frame(2, "TT2", Enc(0, "Old Title")) + Id3Frame(2, "TP1", Enc(0, "Old Artist")) +
                    Id3Frame(2, "TAL", Enc(0, "Old Album")) + Id3Frame(2, "TYE", Enc(0, "1988")) +
                    Id3Frame(2, "COM", Comm(0, "", "old comment")) +
                    Id3Frame(2, "TCO", Enc(0, "(8)"))),
         "", "Old Title", "Old Artist", "Old Album", "1988", "old comment", 8, "Jazz"},
        {"v2.3 UTF-16 and CP932", Id3Tag(3, v23Frames), "", "ユニコード", "日本語", "Album", "1999",
         "コメント", 17, "Rock"},
        {"v2.3 unsynchronised, extended header",
         Id3Tag(3, Unsynchronise(ext23 + v23Frames), 0x80 | 0x40), "", "ユニコード", "日本語",
         "Album", "1999", "コメント", 17, "Rock"},
        {"v2.4 UTF-8, UTF-16BE, TDRC, genre by name",
         Id3Tag(4, Id3Frame(4, "TIT2", Enc(3, "日本語タイトル")) +
                       Id3Frame(4, "TPE1", Enc(2, Utf16Be(u"アーティスト"))) +
                       Id3Frame(4, "TDRC", Enc(3, "2024-05-01")) +
                       Id3Frame(4, "TCON", Enc(3, "Hard Rock"))),
         "", "日本語タイトル", "アーティスト", "", "2024", "", 79, "Hard Rock"},
        {"v2.4 extended header, frame unsync and data length",
         Id3Tag(4,
                Id3Frame(4, "TIT2", dataLen + Unsynchronise(Enc(1, Utf16Le(u"ÿþ"))), 0x0003) +
                    Id3Frame(4, "TCON", Enc(0, std::string("13\0Pop", 6))),
                0x40, ext24),
         "", "ÿþ", "", "", "", "", 13, "Pop"},
        {"own genre wording", Id3Tag(4, Id3Frame(4, "TCON", Enc(3, "Shibuya-kei"))), "", "", "", "",
         "", "", -1, "Shibuya-kei"},
        {"ID3v1 CP932", "", Id3v1(kTitleCp932, kKatakanaCp932, "Album1", "2001", "c", 146),
         "タイトル", "ｱｰﾃｨｽﾄ", "Album1", "2001", "c", 146, "JPop"},
        {"ID3v1.1 without genre", "", Id3v1("T", "A", "B", "1990", "comment28", 255, 7), "T", "A",
         "B", "1990", "comment28", -1, ""},
        {"2.4, a big picture before the texts",
         Id3Tag(4, Id3Frame(4, "APIC", std::string(300000, '\xff')) +
                       Id3Frame(4, "TIT2", Enc(3, "after the picture")) +
                       Id3Frame(4, "TCON", Enc(3, "(9)"))),
         "", "after the picture", "", "", "", "", 9, "Metal"},
        {"2.3 unsynchronised, a big picture before the texts",
         Id3Tag(3,
                Unsynchronise(Id3Frame(3, "APIC", std::string(300000, '\xff')) +
                              Id3Frame(3, "TIT2", Enc(0, "unsync")) +
                              Id3Frame(3, "COMM", Comm(0, "", "c2"))),
                0x80),
         "", "unsync", "", "", "", "c2", -1, ""},
        {"ID3v2 wins, ID3v1 fills in", Id3Tag(3, Id3Frame(3, "TIT2", Enc(0, "v2 title"))),
         Id3v1("v1 title", "v1 artist", "", "", "", 0), "v2 title", "v1 artist", "", "", "", 0,
         "Blues"},
    };
}

TEST_F(Vbmp3Tags, ReadsId3v2AndId3v1InEveryForm) {
    const std::string audio = ReadBytes(Plain());
    int k = 0;
    for (const ReadCase& c : ReadCases()) {
        const std::string path = dir_->Path("read" + std::to_string(k++) + ".mp3");
        WriteBytes(path, c.tag + audio + c.v1);
        const FileInfo f = GetFileInfo(path);
        EXPECT_EQ(f.result, 1) << c.name;
        EXPECT_EQ(Get(f.tag.title), c.title) << c.name;
        EXPECT_EQ(Get(f.tag.artist), c.artist) << c.name;
        EXPECT_EQ(Get(f.tag.album), c.album) << c.name;
        EXPECT_EQ(Get(f.tag.year), c.year) << c.name;
        EXPECT_EQ(Get(f.tag.comment), c.comment) << c.name;
        EXPECT_EQ(f.tag.genre, c.genre) << c.name;
        EXPECT_EQ(Get(f.tag.extra), c.genreText) << c.name;
        EXPECT_EQ(f.mpeg.value[13], 3) << c.name;  // the stream is still found
        TagInfo viaEngine;
        std::memset(&viaEngine, 0, sizeof viaEngine);
        EXPECT_TRUE(vbmp3::internal::ReadTag(path, &viaEngine)) << c.name;
        EXPECT_EQ(std::memcmp(&viaEngine, &f.tag, sizeof viaEngine), 0) << c.name;
    }
}

TEST_F(Vbmp3Tags, ReadsWhatMutagenWrites) {
    const std::string longTitle = std::string(40, 'L') + std::string(40, '\0').replace(0, 40, "") +
                                  "長い題名" + std::string(100, 'z');
    struct Case {
        int version, encoding;
    } cases[] = {{3, 1}, {4, 3}, {4, 1}, {4, 2}, {3, 0}};
    for (const Case& c : cases) {
        const bool latin = c.encoding == 0;
        const std::string path =
            Copy(Plain(), "mut" + std::to_string(c.version) + std::to_string(c.encoding) + ".mp3");
        QJsonObject frames{{"TIT2", latin ? "Caf\u00e9" : QString::fromStdString(longTitle)},
                           {"TPE1", latin ? "Artist" : "歌手"},
                           {"TALB", "Album"},
                           {c.version == 3 ? "TYER" : "TDRC", "2011"},
                           {"COMM", latin ? "comment" : "コメント"},
                           {"TCON", "(17)"}};
        ASSERT_TRUE(MutagenWrite(
            path, {{"version", c.version}, {"encoding", c.encoding}, {"frames", frames}}));
        const FileInfo f = GetFileInfo(path);
        const std::string title = Get(f.tag.title);
        EXPECT_TRUE(IsValidUtf8(title));
        if (latin) {
            EXPECT_EQ(title, "Café");
            EXPECT_EQ(Get(f.tag.artist), "Artist");
        } else {
            // 128 bytes of the long title, never half a character.
            EXPECT_EQ(title, std::string(CutUtf8(longTitle, 128))) << c.version << c.encoding;
            EXPECT_EQ(Get(f.tag.artist), "歌手");
            EXPECT_EQ(Get(f.tag.comment), "コメント");
        }
        EXPECT_EQ(Get(f.tag.album), "Album");
        EXPECT_EQ(Get(f.tag.year), "2011");
        EXPECT_EQ(f.tag.genre, 17);
    }
}

// ---- writing ----

TEST_F(Vbmp3Tags, WritesId3v24AndId3v1KeepingOtherFramesAndAudio) {
    const std::string path = Copy(Plain(), "write.mp3");
    QJsonObject frames{{"TIT2", "old"},
                       {"APIC", "89504e470d0a1a0a0000"},
                       {"USLT", "歌詞の行"},
                       {"TXXX", "-6.5 dB"},
                       {"TPE2", "Band"}};
    ASSERT_TRUE(
        MutagenWrite(path, {{"version", 3}, {"encoding", 1}, {"frames", frames}, {"v1", 2}}));
    const std::string before = ReadBytes(path);

    const std::string title = "新しいタイトルはとても長い名前です";  // 51 bytes UTF-8, 34 in CP932
    const TagInfo rec = Record(title, "Artist", "Album", "2024", "メモ", 17);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);

    const QJsonObject m = MutagenRead(path);
    EXPECT_EQ(m["version"].toArray()[1].toInt(), 4);
    EXPECT_EQ(MutagenText(m, "TIT2"), title);
    EXPECT_EQ(MutagenText(m, "TPE1"), "Artist");
    EXPECT_EQ(MutagenText(m, "TALB"), "Album");
    EXPECT_EQ(MutagenText(m, "TDRC"), "2024");
    EXPECT_EQ(MutagenText(m, "COMM"), "メモ");
    EXPECT_EQ(MutagenText(m, "TCON"), "Rock");
    EXPECT_EQ(MutagenText(m, "TPE2"), "Band");
    EXPECT_EQ(MutagenText(m, "TXXX"), "-6.5 dB");
    QStringList ids;
    for (const auto& v : m["ids"].toArray()) ids << v.toString();
    EXPECT_TRUE(ids.join(",").contains("APIC:cover")) << ids.join(",").toStdString();
    EXPECT_TRUE(ids.join(",").contains("USLT")) << ids.join(",").toStdString();

    // ID3v1: CP932, 30 bytes at most and never half a character; genre 17.
    const QJsonObject v1 = m["v1"].toObject();
    const std::string v1Title =
        QByteArray::fromHex(v1["title"].toString().toLatin1()).toStdString();
    EXPECT_EQ(v1Title.size(), 30u);
    EXPECT_EQ(Utf8FromCp932(v1Title), "新しいタイトルはとても長い名前");
    EXPECT_EQ(v1["genre"].toInt(), 17);

    const std::string after = ReadBytes(path);
    EXPECT_EQ(AudioOf(after), AudioOf(before));
    EXPECT_EQ(vbmp3::internal::TagFlags(path), VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2);
    const FileInfo f = GetFileInfo(path);
    EXPECT_EQ(Get(f.tag.title), title);
    EXPECT_EQ(Get(f.tag.comment), "メモ");
    EXPECT_EQ(f.tag.genre, 17);
}

// The whole texts beside the records: read at any length, cut for a short
// buffer on a character boundary with the whole length returned, written
// whole into ID3v2 (ID3v1 keeps its widths), a NULL entry taking the record.
TEST_F(Vbmp3Tags, WholeTextsBesideTheRecords) {
    const std::string path = Copy(Plain(), "whole.mp3");
    std::string title;
    for (int i = 0; i < 60; ++i) title += "\xE3\x81\x82";  // 60 of あ: 180 bytes
    TagInfo tag{};
    FillField(tag.artist, sizeof tag.artist, "Record artist");
    tag.genre = 17;
    const char* texts[5] = {title.c_str(), nullptr, "Album", "2024-05-06", nullptr};
    ASSERT_EQ(vbmp3_setTagText(path.c_str(), &tag, texts, 1, 1), 1);
    const QJsonObject m = MutagenRead(path);
    EXPECT_EQ(MutagenText(m, "TIT2"), title);
    EXPECT_EQ(MutagenText(m, "TPE1"), "Record artist");
    EXPECT_EQ(MutagenText(m, "TDRC"), "2024-05-06");

    char buf[200];
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 0, buf, sizeof buf), 180);
    EXPECT_EQ(std::string(buf), title);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 0, buf, 8), 180);
    EXPECT_EQ(std::string(buf), title.substr(0, 6));  // two whole characters of 7 bytes
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 0, nullptr, 0), 180);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 3, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "2024-05-06");
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 4, buf, sizeof buf), 0);
    // The record keeps its widths.
    SetOpenPath(path);
    TagInfo back{};
    ASSERT_EQ(vbmp3_getTagInfo(&back), 1);
    EXPECT_EQ(ReadField(back.title, sizeof back.title), title.substr(0, 126));
    // Out of range, no tag, no RIFF file: -1 and an empty text.
    const std::string untagged = Copy(Plain(), "untagged.mp3");
    for (const auto& [p, kind, field] :
         {std::tuple{path, VBMP3_TEXT_TAG, 5}, std::tuple{path, VBMP3_TEXT_TAG, -1},
          std::tuple{path, 7, 0}, std::tuple{path, VBMP3_TEXT_SI, 0},
          std::tuple{untagged, VBMP3_TEXT_TAG, 0}, std::tuple{path, VBMP3_TEXT_SI, 17},
          std::tuple{dir_->Path("missing.mp3"), VBMP3_TEXT_TAG, 0}}) {
        std::strcpy(buf, "x");
        EXPECT_EQ(vbmp3_getTagText(p.c_str(), kind, field, buf, sizeof buf), -1) << kind << field;
        EXPECT_STREQ(buf, "");
    }
    EXPECT_EQ(vbmp3_getTagText(nullptr, VBMP3_TEXT_TAG, 0, buf, sizeof buf), -1);
    EXPECT_EQ(vbmp3_setTagText(path.c_str(), nullptr, texts, 1, 1), 0);

    // INFO fields of an RMP file: 600 bytes stay whole; NULL takes the record.
    ASSERT_EQ(vbmp3_changeRmp(path.c_str()), 1);
    std::string keywords;
    for (int i = 0; i < 200; ++i) keywords += "\xE6\x96\x87";
    auto si = std::make_unique<SiInfo>();
    *si = {};
    FillField(si->field[6], sizeof si->field[6], "Copyright");
    const char* fields[17] = {title.c_str()};
    fields[10] = keywords.c_str();
    ASSERT_EQ(vbmp3_setListText(path.c_str(), si.get(), fields), 1);
    std::vector<char> big(1000);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_SI, 10, big.data(), 1000), 600);
    EXPECT_EQ(std::string(big.data()), keywords);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_SI, 6, big.data(), 1000), 9);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_SI, 0, big.data(), 1000), 180);
    EXPECT_EQ(vbmp3_getTagText(path.c_str(), VBMP3_TEXT_TAG, 0, big.data(), 1000), 180);
    EXPECT_EQ(vbmp3_setListText(untagged.c_str(), nullptr, fields), 0);  // no RIFF file
}

// The audio format of files without MPEG audio; MPEG streams have none.
TEST_F(Vbmp3Tags, AudioFormatOfFilesWithoutMpegAudio) {
    const std::string wav = dir_->Path("format.wav");
    WriteBytes(wav, PcmWave(2.0, 22050, 1));
    AudioFormat a{};
    ASSERT_EQ(vbmp3_getAudioFormat(wav.c_str(), &a), 1);
    EXPECT_STREQ(a.name, "PCM");
    EXPECT_EQ(a.sampleRate, 22050);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.bitsPerSample, 16);
    EXPECT_EQ(a.lengthSec, 2);
    EXPECT_NEAR(a.bitRate, 353, 1);  // 352.8
    EXPECT_EQ(a.fileSize, static_cast<int32_t>(ReadBytes(wav).size()));
    const std::string rmp = Copy(Plain(), "format.rmp");
    ASSERT_EQ(vbmp3_changeRmp(rmp.c_str()), 1);
    for (const std::string& p : {Plain(), rmp, dir_->Path("missing.wav"), std::string()}) {
        AudioFormat none{};
        none.sampleRate = 7;
        EXPECT_EQ(vbmp3_getAudioFormat(p.c_str(), &none), 0) << p;
        EXPECT_EQ(none.sampleRate, 7);
    }
    EXPECT_EQ(vbmp3_getAudioFormat(wav.c_str(), nullptr), 0);
}

TEST_F(Vbmp3Tags, WrittenFieldsFollowTheRecordWidths) {
    const std::string path = Copy(Plain(), "widths.mp3");
    TagInfo rec = Record(std::string(130, 'T'), "", "", "198765", "", -1);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    QJsonObject m = MutagenRead(path);
    EXPECT_EQ(MutagenText(m, "TIT2"), std::string(128, 'T'));
    EXPECT_EQ(MutagenText(m, "TDRC"), "19876");
    EXPECT_EQ(MutagenText(m, "TPE1"), "");
    EXPECT_EQ(m["v1"].toObject()["genre"].toInt(), 255);

    // A record whose last character was cut in two: the broken tail is left out.
    std::memcpy(rec.title, (std::string(126, 'a') + "\xe3\x81").data(), 128);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 0), 1);
    m = MutagenRead(path);
    EXPECT_EQ(MutagenText(m, "TIT2"), std::string(126, 'a'));
    EXPECT_EQ(m["v1"].toObject()["title"].toString().toStdString(),
              QByteArray(30, 'T').toHex().toStdString());  // ID3v1 left alone (b = 0)
}

TEST_F(Vbmp3Tags, AddsATagToAFileWithoutOne) {
    const std::string path = Copy(Plain(), "add.mp3");
    const std::string before = ReadBytes(path);
    EXPECT_EQ(vbmp3::internal::TagFlags(path), 0);
    TagInfo none;
    std::memset(&none, 0, sizeof none);
    EXPECT_EQ(vbmp3::internal::ReadTag(path, &none), false);
    const TagInfo rec = Record("", "", "", "", "", -1);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    EXPECT_EQ(vbmp3::internal::TagFlags(path), VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2);
    EXPECT_TRUE(vbmp3::internal::ReadTag(path, &none));
    const std::string after = ReadBytes(path);
    EXPECT_EQ(after.substr(after.size() - before.size() - 128, before.size()), before);
    EXPECT_EQ(MutagenRead(path)["version"].toArray()[1].toInt(), 4);
}

TEST_F(Vbmp3Tags, RefusedWritesLeaveTheFileAlone) {
    const TagInfo rec = Record("x", "y", "z", "2000", "c", 1);
    SiInfo si;
    std::memset(&si, 0, sizeof si);

    const std::string ro = Copy(Plain(), "readonly.mp3");
    chmod(ro.c_str(), 0444);
    const std::string roBefore = ReadBytes(ro);
    EXPECT_EQ(vbmp3_setTagInfo(ro.c_str(), &rec, 1, 1), 0);
    EXPECT_EQ(vbmp3_changeRmp(ro.c_str()), 0);
    EXPECT_EQ(ReadBytes(ro), roBefore);

    // Full disk: writes beyond this size fail as on a full file system.
    const std::string full = Copy(Plain(), "full.mp3");
    const std::string fullBefore = ReadBytes(full);
    const size_t namesBefore = dir_->Names().size();
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const int32_t tagResult = vbmp3_setTagInfo(full.c_str(), &rec, 1, 1);
    const int32_t rmpResult = vbmp3_changeRmp(full.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(tagResult, 0);
    EXPECT_EQ(rmpResult, 0);
    EXPECT_EQ(ReadBytes(full), fullBefore);
    EXPECT_EQ(dir_->Names().size(), namesBefore);  // no temporary file left

    // Permissions are kept by a successful write.
    const std::string perm = Copy(Plain(), "perm.mp3");
    chmod(perm.c_str(), 0640);
    EXPECT_EQ(vbmp3_setTagInfo(perm.c_str(), &rec, 1, 1), 1);
    EXPECT_EQ(ModeOf(perm), 0640u);

    const std::string text = dir_->Path("notes.mp3");
    WriteBytes(text, std::string(5000, 'n'));
    EXPECT_EQ(vbmp3_setTagInfo(text.c_str(), &rec, 1, 1), 0);
    EXPECT_EQ(vbmp3_setTagInfo(perm.c_str(), &rec, 0, 0), 0);
    EXPECT_EQ(vbmp3_setTagInfo(dir_->Path("missing.mp3").c_str(), &rec, 1, 1), 0);
    EXPECT_EQ(vbmp3_setListInfoExVB(perm.c_str(), &si), 0);  // not a RIFF file
    EXPECT_EQ(vbmp3_changeMp3(perm.c_str()), 0);
}

TEST_F(Vbmp3Tags, WriteThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = Copy(Plain(), "target.mp3");
    const std::string link = dir_->Path("link.mp3");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const TagInfo rec = Record("linked", "", "", "", "", 2);
    ASSERT_EQ(vbmp3_setTagInfo(link.c_str(), &rec, 1, 1), 1);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(MutagenText(MutagenRead(target), "TIT2"), "linked");
}

TEST_F(Vbmp3Tags, WaveFileTagGoesIntoItsId3Chunk) {
    const std::string path = dir_->Path("tone.wav");
    const std::string pcm = PcmWave(0.5, 44100, 2);
    WriteBytes(path, pcm);
    const TagInfo rec = Record("波形", "Artist", "", "1995", "", 32);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    const QJsonObject m = MutagenRead(path);
    EXPECT_EQ(MutagenText(m, "TIT2"), "波形");
    EXPECT_EQ(MutagenText(m, "TCON"), "Classical");
    const std::string after = ReadBytes(path);
    EXPECT_NE(after.find(pcm.substr(44)), std::string::npos);  // samples unchanged
    EXPECT_EQ(vbmp3::internal::TagFlags(path) & VBMP3_FT_ID3V2, VBMP3_FT_ID3V2);
    const FileInfo f = GetFileInfo(path);
    EXPECT_EQ(Get(f.tag.title), "波形");
    EXPECT_EQ(f.mpeg.value[13], 0);  // PCM: no MPEG information
    MpegInfo info;
    EXPECT_FALSE(vbmp3::internal::ReadMpegInfo(path, &info));
}

TEST_F(Vbmp3Tags, WaveCarryingMpegAudio) {
    const std::string wav = dir_->Path("mpeg_in.wav");
    int status = 0;
    RunCommand(
        "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=3 -ar 44100 -ac 2 "
        "-c:a libmp3lame -b:a 128k -f wav '" +
            wav + "'",
        &status);
    ASSERT_EQ(status, 0);
    const std::string before = ReadBytes(wav);
    ASSERT_EQ(before.substr(8, 4), "WAVE");
    FileInfo f = GetFileInfo(wav);
    EXPECT_EQ(f.mpeg.value[0], 1);
    EXPECT_EQ(f.mpeg.value[1], 3);
    EXPECT_EQ(f.mpeg.value[13], 3);
    // Unwrapped, the data chunk is the MP3 file.
    const std::string data = before.substr(before.find("data") + 8);
    ASSERT_EQ(vbmp3_changeMp3(wav.c_str()), 1);
    EXPECT_EQ(ReadBytes(wav), data.substr(0, ReadBytes(wav).size()));
    EXPECT_EQ(GetFileInfo(wav).mpeg.value[13], 3);
}

// ---- stream information ----

TEST_F(Vbmp3Tags, MpegInformationFromTheFirstFrame) {
    struct Case {
        const char* name;
        const char* args;
        int rate, channels;
        int version, layer, crc, mode, copyright, original, emphasis;
    } cases[] = {
        {"m1.mp3", "-b 128", 44100, 2, 1, 3, 0, 1, 0, 1, 0},
        {"m2.mp3", "-b 64 -m m", 22050, 1, 2, 3, 0, 3, 0, 1, 0},
        {"m25.mp3", "-b 16 -m m", 8000, 1, 3, 3, 0, 3, 0, 1, 0},
        {"flags.mp3", "-b 192 -m s -p -c -o -e 5", 44100, 2, 1, 3, 1, 0, 1, 0, 1},
        {"dual.mp3", "-b 128 -m d -e c", 44100, 2, 1, 3, 0, 2, 0, 1, 3},
        {"vbr.mp3", "-V 4", 44100, 2, 1, 3, 0, 1, 0, 1, 0},
        {"noxing.mp3", "-b 128 -t", 44100, 2, 1, 3, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const std::string path = Lame(*dir_, c.name, c.args, 3.0, c.rate, c.channels);
        const FileInfo f = GetFileInfo(path);
        const int32_t* v = f.mpeg.value;
        EXPECT_EQ(v[0], c.version) << c.name;
        EXPECT_EQ(v[1], c.layer) << c.name;
        EXPECT_EQ(v[2], c.crc) << c.name;
        EXPECT_EQ(v[4], c.mode) << c.name;
        EXPECT_EQ(v[5], c.copyright) << c.name;
        EXPECT_EQ(v[6], c.original) << c.name;
        EXPECT_EQ(v[7], c.emphasis) << c.name;
        EXPECT_EQ(v[9], c.rate) << c.name;
        EXPECT_EQ(v[11], static_cast<int32_t>(ReadBytes(path).size())) << c.name;
        EXPECT_EQ(v[13], 3) << c.name;
        const double length = MutagenRead(path)["length"].toDouble();
        EXPECT_NEAR(length, 3.0, 0.2) << c.name;
        const int spf = c.version == 1 ? 1152 : 576;
        // lame pads the stream to whole frames plus its encoder delay.
        EXPECT_NEAR(v[12], 3.0 * c.rate / spf, 3) << c.name;
        SetOpenPath(path);
        MpegInfo open;
        std::memset(&open, 0, sizeof open);
        EXPECT_EQ(vbmp3_getMpegInfo(&open), 1);
        EXPECT_EQ(std::memcmp(&open, &f.mpeg, sizeof open), 0) << c.name;
    }
    // The same stream with and without the Info frame has the same frames.
    EXPECT_EQ(GetFileInfo(Lame(*dir_, "m1.mp3", "")).mpeg.value[12],
              GetFileInfo(Lame(*dir_, "noxing.mp3", "")).mpeg.value[12]);
}

TEST_F(Vbmp3Tags, ChannelModeAndFlagsOfTheAudioFramesNotOfTheInfoFrame) {
    // FFmpeg writes its Info frame as plain stereo without the original bit;
    // LAME codes the audio frames as joint stereo, originals.
    const std::string path = dir_->Path("ffmpeg_js.mp3");
    int status = 0;
    RunCommand(
        "ffmpeg -v quiet -y -f lavfi -i sine=frequency=440:duration=2 -f lavfi -i "
        "sine=frequency=660:duration=2 -filter_complex amerge -c:a libmp3lame -b:a 128k '" +
            path + "'",
        &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = ReadBytes(path);
    const size_t info = bytes.find("Info");
    ASSERT_NE(info, std::string::npos);
    const std::string mpg123 = RunCommand("mpg123 -v -t '" + path + "' 2>&1");
    EXPECT_NE(mpg123.find("44100 j-s"), std::string::npos) << mpg123;
    const FileInfo f = GetFileInfo(path);
    EXPECT_EQ(f.mpeg.value[4], 1);  // joint stereo
    EXPECT_EQ(f.mpeg.value[6], 1);  // original
    EXPECT_EQ(f.mpeg.value[12], 78) << "frames as mpg123 counts them";
    SetOpenPath(path);
    MpegInfo open{};
    EXPECT_EQ(vbmp3_getMpegInfo(&open), 1);
    EXPECT_EQ(open.value[4], 1);
    EXPECT_EQ(open.value[6], 1);
}

TEST_F(Vbmp3Tags, LayerTwoStreamIsCountedFrameByFrame) {
    const std::string path = dir_->Path("tone.mp2");
    RunCommand(
        "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=4 -ac 2 -ar 48000 -c:a "
        "mp2 -b:a 192k '" +
        path + "'");
    const FileInfo f = GetFileInfo(path);
    EXPECT_EQ(f.mpeg.value[0], 1);
    EXPECT_EQ(f.mpeg.value[1], 2);
    EXPECT_EQ(f.mpeg.value[13], 4);
    const std::string count = RunCommand(
        "ffprobe -v error -count_frames -select_streams a -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        path + "'");
    EXPECT_EQ(f.mpeg.value[12], std::stoi(count));
}

TEST_F(Vbmp3Tags, HandMadeFramesOfEveryLayerAreCounted) {
    struct Case {
        const char* name;
        unsigned char b1, b2;  // header bytes 1 and 2 (byte 3: mono, no flags)
        int frameBytes, version, layer;
    } cases[] = {
        {"MPEG-1 layer I 128k 44.1k", 0xFF, 0x40, 136, 1, 1},    // (12*128000/44100)*4
        {"MPEG-1 layer II 192k 48k", 0xFD, 0xA4, 576, 1, 2},     // 144*192000/48000
        {"MPEG-2 layer III 64k 22.05k", 0xF3, 0x80, 208, 2, 3},  // 72*64000/22050
        {"MPEG-2.5 layer III 8k 8k", 0xE3, 0x18, 72, 3, 3},      // 72*8000/8000
    };
    for (const Case& c : cases) {
        std::string frame(static_cast<size_t>(c.frameBytes), '\0');
        frame[0] = '\xFF';
        frame[1] = static_cast<char>(c.b1);
        frame[2] = static_cast<char>(c.b2);
        frame[3] = '\xC0';
        std::string stream;
        for (int k = 0; k < 500; ++k) stream += frame;
        const std::string path = dir_->Path(std::string("hand_") + std::to_string(c.layer) +
                                            std::to_string(c.version) + ".mp2");
        WriteBytes(path, stream);
        const FileInfo f = GetFileInfo(path);
        EXPECT_EQ(f.mpeg.value[0], c.version) << c.name;
        EXPECT_EQ(f.mpeg.value[1], c.layer) << c.name;
        EXPECT_EQ(f.mpeg.value[4], 3) << c.name;
        EXPECT_EQ(f.mpeg.value[12], 500) << c.name;
    }
}

TEST_F(Vbmp3Tags, FirstFrameFoundBehindTagsAndJunk) {
    const std::string audio = ReadBytes(Plain());
    const std::string path = dir_->Path("junk.mp3");
    std::string junk(3000, '\x11');
    junk[100] = '\xff';  // a lone sync byte in the junk
    WriteBytes(path, Id3Tag(3, Id3Frame(3, "TIT2", Enc(0, "t"))) + junk + audio +
                         Id3v1("t", "", "", "", "", 1));
    const FileInfo clean = GetFileInfo(Plain());
    const FileInfo f = GetFileInfo(path);
    for (int k = 0; k < 14; ++k) {
        if (k != 11) {
            EXPECT_EQ(f.mpeg.value[k], clean.mpeg.value[k]) << k;
        }
    }
}

TEST_F(Vbmp3Tags, LongStreamWithoutXingIsEstimatedFastAndCountedWhenOpen) {
    const std::string path = Lame(*dir_, "long.mp3", "-b 128 -t", 75.0, 44100, 2);
    const FileInfo fast = GetFileInfo(path);
    SetOpenPath(path);
    MpegInfo exact;
    std::memset(&exact, 0, sizeof exact);
    ASSERT_EQ(vbmp3_getMpegInfo(&exact), 1);
    EXPECT_EQ(exact.value[13], 75);
    EXPECT_NEAR(exact.value[12], 75.0 * 44100 / 1152, 3);
    EXPECT_EQ(exact.value[10] & 2, 0);
    EXPECT_EQ(fast.mpeg.value[10] & 2, 2);  // estimated
    EXPECT_NEAR(fast.mpeg.value[13], 75, 1);
    EXPECT_NEAR(fast.mpeg.value[12], exact.value[12], 3);
}

TEST_F(Vbmp3Tags, OpenFileCallsFollowTheEngine) {
    TagInfo tag;
    MpegInfo info;
    SetOpenPath("");
    EXPECT_EQ(vbmp3_getTagInfo(&tag), 0);
    EXPECT_EQ(vbmp3_getMpegInfo(&info), 0);
    const std::string path = Copy(Plain(), "open.mp3");
    const TagInfo rec = Record("Open", "", "", "", "", 5);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    SetOpenPath(path);
    std::memset(&tag, 0, sizeof tag);
    EXPECT_EQ(vbmp3_getTagInfo(&tag), 1);
    EXPECT_EQ(Get(tag.title), "Open");
    EXPECT_EQ(tag.genre, 5);
    SetOpenPath(Plain());
    std::memset(&tag, 0, sizeof tag);
    EXPECT_EQ(vbmp3_getTagInfo(&tag), 0);
    EXPECT_EQ(Get(tag.title), "");
    const std::string wav = dir_->Path("open.wav");
    WriteBytes(wav, PcmWave(0.2, 44100, 1));
    SetOpenPath(wav);
    EXPECT_EQ(vbmp3_getMpegInfo(&info), 0);
}

TEST_F(Vbmp3Tags, FlagsNameTheTagsAFileCarries) {
    const std::string audio = ReadBytes(Plain());
    const std::string v1 = Id3v1("t", "a", "b", "2000", "c", 1);
    const std::string v2 = Id3Tag(4, Id3Frame(4, "TIT2", Enc(3, "t")));
    const std::string lyr = "LYRICSBEGIN[00:01]la la";
    const std::string lyrics2 = "LYRICSBEGININD00003110LYR00010[00:01]la la";
    char size[7];
    snprintf(size, sizeof size, "%06zu", lyrics2.size());
    struct Case {
        const char* name;
        std::string bytes;
        int32_t flags;
    } cases[] = {
        {"none", audio, 0},
        {"v1", audio + v1, VBMP3_FT_ID3V1},
        {"v2", v2 + audio, VBMP3_FT_ID3V2},
        {"both", v2 + audio + v1, VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2},
        {"lyrics3 v2", audio + lyrics2 + size + "LYRICS200" + v1,
         VBMP3_FT_ID3V1 | VBMP3_FT_LYRICS3},
        {"lyrics3 v1", audio + lyr + "LYRICSEND" + v1, VBMP3_FT_ID3V1 | VBMP3_FT_LYRICS3},
        {"lyrics3 without ID3v1", audio + lyrics2 + size + "LYRICS200", 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir_->Path(std::string("flags_") + c.name + ".mp3");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(vbmp3::internal::TagFlags(path), c.flags) << c.name;
        EXPECT_EQ(GetFileInfo(path).mpeg.value[13], 3) << c.name;  // tags not taken for audio
    }
    const std::string rmp = dir_->Path("flags_both.mp3");
    ASSERT_EQ(vbmp3_changeRmp(rmp.c_str()), 1);
    EXPECT_EQ(vbmp3::internal::TagFlags(rmp), VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2 | VBMP3_FT_RIFFINFO);
    EXPECT_EQ(vbmp3::internal::TagFlags(dir_->Path("missing.mp3")), 0);
}

// ---- RMP ----

std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

TEST_F(Vbmp3Tags, RmpRoundTripKeepsEveryByte) {
    const std::string path = Copy(Plain(), "round.mp3");
    ASSERT_TRUE(MutagenWrite(
        path,
        {{"version", 4},
         {"frames",
          QJsonObject{{"TIT2", "往復"}, {"TPE1", "A"}, {"TCON", "Rock"}, {"APIC", "00ff00ff"}}},
         {"v1", 2}}));
    const std::string original = ReadBytes(path);
    const FileInfo mp3 = GetFileInfo(path);
    ASSERT_EQ(vbmp3_changeRmp(path.c_str()), 1);
    const std::string rmp = ReadBytes(path);
    ASSERT_GE(rmp.size(), original.size() + 20);
    EXPECT_EQ(rmp.substr(0, 4), "RIFF");
    EXPECT_EQ(rmp.substr(4, 4), Le32(static_cast<uint32_t>(rmp.size() - 8)));
    EXPECT_EQ(rmp.substr(8, 8), "RMP3data");
    EXPECT_EQ(rmp.substr(16, 4), Le32(static_cast<uint32_t>(original.size())));
    EXPECT_EQ(rmp.substr(20, original.size()), original);

    SiInfo si;
    std::memset(&si, 0, sizeof si);
    ASSERT_EQ(vbmp3_getListInfoExVB(path.c_str(), &si), 1);
    EXPECT_EQ(Get(si.field[0]), "往復");
    EXPECT_EQ(Get(si.field[1]), "A");
    EXPECT_EQ(Get(si.field[5]), "Rock");
    const FileInfo f = GetFileInfo(path);
    EXPECT_EQ(Get(f.tag.title), "往復");
    EXPECT_EQ(f.tag.genre, 17);
    for (int k : {0, 1, 4, 9, 12, 13}) EXPECT_EQ(f.mpeg.value[k], mp3.mpeg.value[k]) << k;

    EXPECT_EQ(vbmp3_changeRmp(path.c_str()), 0);  // already RMP
    ASSERT_EQ(vbmp3_changeMp3(path.c_str()), 1);
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(Vbmp3Tags, SiFieldsAreWrittenAndCarriedBackToId3) {
    const std::string path = Copy(Plain(), "si.mp3");
    const std::string audio = ReadBytes(path);
    ASSERT_EQ(vbmp3_changeRmp(path.c_str()), 1);
    SiInfo si;
    std::memset(&si, 0, sizeof si);
    const std::string longText = std::string(510, 'k') + "語";  // 513 bytes
    for (int k = 0; k < 17; ++k) Put(si.field[k], "field " + std::to_string(k));
    Put(si.field[0], "SIタイトル");
    Put(si.field[4], "2003");
    Put(si.field[5], "Jazz");
    Put(si.field[9], "Quorvex with VBMP3");
    std::memcpy(si.field[10], longText.data(), 512);  // cut inside the last character
    ASSERT_EQ(vbmp3_setListInfoExVB(path.c_str(), &si), 1);

    SiInfo back;
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(vbmp3_getListInfoExVB(path.c_str(), &back), 1);
    EXPECT_EQ(Get(back.field[0]), "SIタイトル");
    EXPECT_EQ(Get(back.field[10]), std::string(510, 'k'));
    for (int k = 11; k < 17; ++k) EXPECT_EQ(Get(back.field[k]), "field " + std::to_string(k)) << k;

    // The update command writes fields 11 to 16 empty: they disappear.
    for (int k = 11; k < 17; ++k) Put(si.field[k], "");
    ASSERT_EQ(vbmp3_setListInfoExVB(path.c_str(), &si), 1);
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(vbmp3_getListInfoExVB(path.c_str(), &back), 1);
    for (int k = 11; k < 17; ++k) EXPECT_EQ(Get(back.field[k]), "") << k;
    EXPECT_EQ(Get(back.field[9]), "Quorvex with VBMP3");
    const std::string rmp = ReadBytes(path);
    EXPECT_EQ(rmp.find("ISBJ"), std::string::npos);
    EXPECT_NE(rmp.find(audio), std::string::npos);

    // The ID3 view of the RMP file reads and writes the same fields.
    TagInfo tag;
    std::memset(&tag, 0, sizeof tag);
    ASSERT_TRUE(vbmp3::internal::ReadTag(path, &tag));
    EXPECT_EQ(Get(tag.title), "SIタイトル");
    EXPECT_EQ(tag.genre, 8);
    const TagInfo rec = Record("ID3 view", "Artist", "", "2003", "", 8);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(vbmp3_getListInfoExVB(path.c_str(), &back), 1);
    EXPECT_EQ(Get(back.field[0]), "ID3 view");
    EXPECT_EQ(Get(back.field[9]), "Quorvex with VBMP3");

    ASSERT_EQ(vbmp3_changeMp3(path.c_str()), 1);
    const QJsonObject m = MutagenRead(path);
    EXPECT_EQ(MutagenText(m, "TIT2"), "ID3 view");
    EXPECT_EQ(MutagenText(m, "TPE1"), "Artist");
    EXPECT_EQ(MutagenText(m, "TCON"), "Jazz");
    EXPECT_EQ(AudioOf(ReadBytes(path)), audio);
}

// ---- bad input ----

TEST_F(Vbmp3Tags, BadInputNeverCrashesAndIsNotTakenForAudio) {
    const std::string audio = ReadBytes(Plain());
    const std::string v2 =
        Id3Tag(3, Id3Frame(3, "TIT2", Enc(0, "title")) + Id3Frame(3, "TPE1", Enc(0, "artist")));
    std::string hugeFrame = Id3Tag(3, Id3Frame(3, "TIT2", Enc(0, "t")));
    hugeFrame.replace(14, 4, Be32(0x7fffffff));
    std::string pastEnd = v2;
    pastEnd.replace(6, 4, SyncSafe(10000000));
    const std::string info = "INFO" + std::string("INAM") + Le32(5) + "Hello";  // no NUL, odd size
    const std::string rmpBadSizes = "RIFF" + Le32(0xfffffff0) + "RMP3" + "data" +
                                    Le32(static_cast<uint32_t>(audio.size())) + audio + "LIST" +
                                    Le32(0x7ffffff0) + info;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"ID3 only", "ID3"},
        {"header only", v2.substr(0, 10)},
        {"truncated tag", v2.substr(0, 25)},
        {"frame size past the end", hugeFrame + audio},
        {"tag size past the end", pastEnd + audio.substr(0, 3000)},
        {"truncated ID3v1", audio + "TAG" + std::string(50, 'x')},
        {"RIFF header only", "RIFF"},
        {"RIFF sizes past the end", rmpBadSizes},
        {"RIFF chunk loop", "RIFF" + Le32(100) + "WAVE" + "fmt " + Le32(0xffffffff)},
        {"noise", std::string(4096, '\xff')},
        {"sync without frames", std::string("\xff\xfb\x90\x00", 4)},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string path = dir_->Path("bad" + std::to_string(k++) + ".mp3");
        WriteBytes(path, c.bytes);
        TagInfo tag;
        MpegInfo info;
        SiInfo si;
        vbmp3::internal::TagFlags(path);
        vbmp3::internal::ReadTag(path, &tag);
        vbmp3::internal::ReadMpegInfo(path, &info);
        vbmp3_getFileInfo(path.c_str(), &tag, &info);
        vbmp3_getListInfoExVB(path.c_str(), &si);
        const TagInfo rec = Record("t", "", "", "", "", 1);
        vbmp3_setTagInfo(path.c_str(), &rec, 1, 1);
        vbmp3_changeMp3(path.c_str());
        vbmp3_changeRmp(path.c_str());
        SUCCEED() << c.name;
    }
    // A FIFO or a folder is no file: refused at once, never waited on.
    const std::string fifo = dir_->Path("fifo.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, dir_->Path("")}) {
        TagInfo tag;
        MpegInfo info;
        SiInfo si;
        const TagInfo rec = Record("t", "", "", "", "", 1);
        EXPECT_EQ(vbmp3::internal::TagFlags(path), 0);
        EXPECT_EQ(vbmp3_getFileInfo(path.c_str(), &tag, &info), 0);
        EXPECT_EQ(vbmp3_getListInfoExVB(path.c_str(), &si), 0);
        EXPECT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 0);
        EXPECT_EQ(vbmp3_changeRmp(path.c_str()), 0);
    }
    unlink(fifo.c_str());

    // Zero bytes: nothing to read, nothing written.
    const std::string empty = dir_->Path("bad0.mp3");
    EXPECT_EQ(ReadBytes(empty), "");
    FileInfo f = GetFileInfo(empty);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.mpeg.value[13], 0);
    // A tag size past the end: readable as far as it goes, never rewritten.
    const std::string past = dir_->Path("bad5.mp3");
    EXPECT_EQ(ReadBytes(past), pastEnd + audio.substr(0, 3000));
    f = GetFileInfo(past);
    EXPECT_EQ(Get(f.tag.title), "title");
    // RIFF sizes past the end: the INFO field without NUL reads whole.
    const std::string riff = dir_->Path("bad8.mp3");
    WriteBytes(riff, rmpBadSizes);
    SiInfo si;
    std::memset(&si, 0, sizeof si);
    ASSERT_EQ(vbmp3_getListInfoExVB(riff.c_str(), &si), 1);
    EXPECT_EQ(Get(si.field[0]), "Hello");
    f = GetFileInfo(riff);
    EXPECT_EQ(f.mpeg.value[13], 3);

    // A real file cut at many lengths.
    const std::string tagged = v2 + audio + Id3v1("t", "a", "", "", "", 2);
    const std::string cut = dir_->Path("cut.mp3");
    for (size_t len = 0; len < tagged.size(); len += len < 3000 ? 7 : 1531) {
        WriteBytes(cut, tagged.substr(0, len));
        f = GetFileInfo(cut);
        if (len >= v2.size() + 5000) {
            EXPECT_EQ(Get(f.tag.title), "title") << len;
        }
        EXPECT_LE(f.mpeg.value[13], 3) << len;
    }
}

}  // namespace
