#include <gtest/gtest.h>

#include <QDir>

#include <cstring>

#include "../support/qt_printers.h"
#include "platform/program_folder.h"
#include "platform/text_codec.h"
#include "player/number_format.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "vbmp3.h"

using namespace quorvex;

namespace {

TEST(TextFunctions, FolderAndFileName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/music/a b/song.mp3", "/music/a b/", "song.mp3"},
        {"song.mp3", "", "song.mp3"},
        {"/music/", "/music/", ""},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

TEST(TextFunctions, CutAtNul) {
    EXPECT_EQ(CutAtNul("    "), "");
    EXPECT_EQ(CutAtNul(QString("  title  ") + QChar(0) + "junk"), "title");
    EXPECT_EQ(CutAtNul(" a b "), "a b");
    EXPECT_EQ(CutAtNul(QString(QChar(0)) + "x"), "");
}

TEST(RecordFields, WidthRules) {
    TagInfo tag;
    std::memset(&tag, 0, sizeof tag);
    WriteField(tag.title, sizeof tag.title, QString(130, 't'));
    EXPECT_EQ(ReadField(tag.title, sizeof tag.title), QString(128, 't'));
    EXPECT_EQ(tag.artist[0], 0);  // nothing written past the field
    WriteField(tag.year, sizeof tag.year, "199912");
    EXPECT_EQ(ReadField(tag.year, sizeof tag.year), "19991");
    WriteField(tag.album, sizeof tag.album, "ab");
    EXPECT_EQ(ReadField(tag.album, sizeof tag.album), "ab" + QString(126, ' '));
    EXPECT_EQ(CutAtNul(ReadField(tag.album, sizeof tag.album)), "ab");
    // A three-byte character across the cut is left out and padded.
    WriteField(tag.year, sizeof tag.year, QString::fromUtf8("ab日本"));
    EXPECT_EQ(QByteArray(tag.year, 5), QByteArray("ab\xe6\x97\xa5", 5));
    WriteField(tag.year, sizeof tag.year, QString::fromUtf8("abc日"));
    EXPECT_EQ(QByteArray(tag.year, 5), QByteArray("abc  "));
    // Reading stops at the first NUL; legacy bytes decode as CP932.
    std::memcpy(tag.comment, "\x83\x65\x83\x58\x83\x67\0zz", 9);
    EXPECT_EQ(ReadField(tag.comment, sizeof tag.comment), QString::fromUtf8("テスト"));
}

TEST(TextCodec, Utf8OrCp932) {
    EXPECT_TRUE(platform::IsValidUtf8("plain"));
    EXPECT_FALSE(platform::IsValidUtf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(platform::IsValidUtf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(platform::IsValidUtf8("\xe6\x97"));          // truncated
    EXPECT_EQ(platform::DecodeText("\xe6\x97\xa5"), QString::fromUtf8("日"));
    EXPECT_EQ(platform::DecodeText("\xb1\xb2"), QString::fromUtf8("ｱｲ"));  // half-width katakana
    const QString junk = platform::DecodeText("\x81");  // lone lead byte
    EXPECT_EQ(junk, QString(QChar(0xFFFD)));
    EXPECT_EQ(platform::CutUtf8("ab\xe6\x97\xa5", 4), QByteArray("ab"));
}

TEST(NumberFormat, PatternsAndRounding) {
    struct Case {
        double v;
        const char* pattern;
        const char* text;
    } cases[] = {
        {2.5, "0", "2"},        {3.5, "0", "4"},         {-2.5, "0", "-2"},
        {5, "00", "05"},        {123, "00", "123"},      {-5, "00", "-05"},
        {4.25, "00.0", "04.2"}, {12.75, "00.0", "12.8"}, {0.06, "00.0", "00.1"},
        {1234567, "#,000", "1,234,567"}, {5, "#,000", "005"}, {1000, "#,000", "1,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
    EXPECT_EQ(NumberText(20), " 20");
    EXPECT_EQ(NumberText(0), " 0");
    EXPECT_EQ(NumberText(-20), "-20");
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
}

TEST(ProgramFolder, HomeOverridesExecutableFolder) {
    qunsetenv("QUORVEX_HOME");
    const QString exeFolder = platform::ProgramFolder();
    EXPECT_TRUE(QDir(exeFolder).exists());
    EXPECT_FALSE(exeFolder.endsWith('/'));
    qputenv("QUORVEX_HOME", "/tmp/qv-home/");
    EXPECT_EQ(platform::ProgramFolder(), "/tmp/qv-home");
    EXPECT_EQ(platform::ProgramFile("Quorvex.ini"), "/tmp/qv-home/Quorvex.ini");
    qputenv("QUORVEX_HOME", "/");
    EXPECT_EQ(platform::ProgramFile("x"), "/x");
    qunsetenv("QUORVEX_HOME");
}

}  // namespace
