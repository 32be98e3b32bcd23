#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "../support/bounded_child.h"
#include "../support/qt_printers.h"
#include "../support/write_failures.h"
#include "platform/profile.h"
#include "platform/profile_test_hooks.h"

using namespace quorvex::platform;
using quorvex::testing::FileSizeLimit;
using quorvex::testing::PathUnderARegularFile;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Quorvex.ini"); }
    void put(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesDefault) {
    EXPECT_EQ(IniReadInt(path(), "Main", "X", 42), 42);
    EXPECT_EQ(IniReadString(path(), "Main", "FileName", "dflt"), "dflt");
    put("[Main]\nX=5\n");
    EXPECT_EQ(IniReadInt(path(), "Other", "X", -1), -1);
    EXPECT_EQ(IniReadInt(path(), "Main", "Y", 7), 7);
    EXPECT_EQ(IniReadInt(path(), "main", "x", 0), 5);  // names ignore case
}

TEST_F(ProfileTest, IntegerTakesTheNumberAtTheStartOfTheValue) {
    put("[S]\na=12abc\nb= -34 \nc=abc\nd=\ne=+8\nf=99999999999\n");
    EXPECT_EQ(IniReadInt(path(), "S", "a", 0), 12);
    EXPECT_EQ(IniReadInt(path(), "S", "b", 0), -34);
    EXPECT_EQ(IniReadInt(path(), "S", "c", 5), 0);
    EXPECT_EQ(IniReadInt(path(), "S", "d", 5), 0);
    EXPECT_EQ(IniReadInt(path(), "S", "e", 0), 8);
    EXPECT_EQ(IniReadInt(path(), "S", "f", 0), INT32_MAX);
}

TEST_F(ProfileTest, WriteReplacesInPlaceAppendsKeyToSectionAndSectionToFile) {
    put("; comment\n[Main]\nX=1\nY=2\n\n[List]\nSX=3\n");
    EXPECT_TRUE(IniWriteString(path(), "main", "Y", "  20  "));
    EXPECT_TRUE(IniWriteString(path(), "Main", "FileName", "/a b/c.mp3"));
    EXPECT_TRUE(IniWriteString(path(), "Option", "Fft", "2"));
    EXPECT_EQ(contents(),
              "; comment\n[Main]\nX=1\nY=20\nFileName=/a b/c.mp3\n\n[List]\nSX=3\n[Option]\nFft=2\n");
    EXPECT_EQ(IniReadString(path(), "Main", "FileName", ""), "/a b/c.mp3");
}

TEST_F(ProfileTest, NewFileGetsSectionsInOrderOfFirstWrite) {
    for (const char* s : {"Main", "List", "Option", "Lyrics", "Option", "Equalizer", "Tag"}) {
        IniWriteString(path(), s, "K", s);
    }
    EXPECT_EQ(contents(),
              "[Main]\nK=Main\n[List]\nK=List\n[Option]\nK=Option\n[Lyrics]\nK=Lyrics\n"
              "[Equalizer]\nK=Equalizer\n[Tag]\nK=Tag\n");
}

TEST_F(ProfileTest, CrLfFileKeepsItsLineEnds) {
    put("[Main]\r\nX=1\r\n[List]\r\nY=2");  // no newline at the end
    IniWriteString(path(), "Main", "X", "9");
    IniWriteString(path(), "List", "Z", "3");
    EXPECT_EQ(contents(), "[Main]\r\nX=9\r\n[List]\r\nY=2\r\nZ=3\r\n");
    EXPECT_EQ(IniReadInt(path(), "List", "Y", 0), 2);
}

struct WidthCase {
    int maxBytes;  // 0: the default width
    QString stored;
    QString read;
};

TEST_F(ProfileTest, StringIsCutAtItsWidthNeverInsideACharacter) {
    const QString jpPath = "/音楽/" + QString(100, QChar(0x66f2)) + ".mp3";  // 310 bytes
    const WidthCase cases[] = {
        {0, QString(200, 'a'), QString(127, 'a')},
        // 126 ASCII bytes then a three-byte character: byte 127 is inside it.
        {0, QString(126, 'b') + QString::fromUtf8("日本"), QString(126, 'b')},
        {0, QString::fromUtf8("ＭＳ Ｐゴシック"), QString::fromUtf8("ＭＳ Ｐゴシック")},
        {0, jpPath, jpPath.left(43)},  // "/音楽/" (8 bytes) and 39 of the 3-byte characters
        {kIniPathBytes, jpPath, jpPath},
        {kIniPathBytes, QString(5000, 'c'), QString(4096, 'c')},
        {kIniPathBytes, QString(4094, 'd') + QString::fromUtf8("日"), QString(4094, 'd')},
    };
    for (const WidthCase& c : cases) {
        ASSERT_TRUE(IniWriteString(path(), "S", "k", c.stored));
        const QString read = c.maxBytes == 0 ? IniReadString(path(), "S", "k", "")
                                             : IniReadString(path(), "S", "k", "", c.maxBytes);
        EXPECT_EQ(read, c.read) << c.maxBytes << ' ' << c.stored.size();
    }
}

TEST_F(ProfileTest, LegacyBytesReadAsCp932) {
    put("[S]\nname=\x93\xfa\x96\x7b\n");  // "日本" in Shift-JIS
    EXPECT_EQ(IniReadString(path(), "S", "name", ""), QString::fromUtf8("日本"));
    // The width counts the UTF-8 bytes of what is read, as for a UTF-8 file:
    // 60 two-byte characters give 42 (126 bytes), and writing them back
    // and reading again keeps all 42.
    QByteArray sjis;
    for (int i = 0; i < 60; ++i) sjis += "\x93\xfa";
    put("[S]\nname=" + sjis + "\nhalf=" + QByteArray(100, '\xb1') + "\n");  // ｱ: 3 UTF-8 bytes
    const QString name = IniReadString(path(), "S", "name", "");
    EXPECT_EQ(name, QString(42, QChar(0x65e5)));
    EXPECT_EQ(IniReadString(path(), "S", "half", ""), QString(42, QChar(0xff71)));
    ASSERT_TRUE(IniWriteString(path(), "S", "name", name));
    EXPECT_EQ(IniReadString(path(), "S", "name", ""), name);
}

TEST_F(ProfileTest, MalformedFilesReadSafelyAndWritesKeepTheRest) {
    QByteArray junk("[Main\nX=4\n\x01\x02\xff\xfe=\n[Bad]]\nnoequals\n=novalue\nX=5\n[Main]\nX=6\n");
    junk += QByteArray(300000, 'z') + "\n";
    junk += "[Dup]\nK=first\nK=second\n";
    put(junk);
    EXPECT_EQ(IniReadInt(path(), "Main", "X", 0), 4);  // header without "]" still names its section
    EXPECT_EQ(IniReadString(path(), "Dup", "K", ""), "first");
    EXPECT_TRUE(IniWriteString(path(), "Dup", "K", "new"));
    QByteArray expected = junk;
    expected.replace("K=first", "K=new");
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(IniReadString(path(), "Dup", "K", ""), "new");
}

TEST_F(ProfileTest, ValuesCannotBreakTheFileStructure) {
    IniWriteString(path(), "S", "a", "x\n[Evil]\nb=1");
    EXPECT_EQ(IniReadString(path(), "Evil", "b", "none"), "none");
    EXPECT_FALSE(IniWriteString(path(), "S]x", "a", "1"));
    EXPECT_FALSE(IniWriteString(path(), "S", "a=b", "1"));
    EXPECT_EQ(IniReadString(path(), "S", "a", ""), "x [Evil] b=1");
    // A value read up to a NUL or its width can end in a tab: written back,
    // it is trimmed as the reader trims, so the file is what a re-read gives.
    put(QByteArray("[S]\nk=v\t\0rest\n", 14));
    const QString v = IniReadString(path(), "S", "k", "");
    ASSERT_TRUE(IniWriteString(path(), "S", "k", v));
    EXPECT_EQ(contents(), "[S]\nk=v\n");
}

TEST_F(ProfileTest, UnwritableFileReportsFailureAndKeepsOldContents) {
    EXPECT_FALSE(IniWriteString(dir.filePath("missing/x.ini"), "S", "a", "1"));
    const QString underFile = PathUnderARegularFile(dir.path());
    EXPECT_FALSE(IniWriteString(underFile, "S", "a", "1"));
    EXPECT_FALSE(QFileInfo::exists(underFile));

    // A replace that cannot be written whole (the disk is full) keeps the old file.
    const QByteArray old = "[S]\na=1\n[T]\nb=2\n";
    put(old);
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(IniWriteString(path(), "S", "a", QString(100, 'x')));
        IniFile ini;
        ASSERT_TRUE(ini.load(path()));
        ini.setString("T", "b", QString(100, 'y'));
        EXPECT_FALSE(ini.save(path()));
    }
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Quorvex.ini", "not-a-folder"}));  // no temporary file left
}

struct Change {
    const char* section;
    const char* key;
    const char* value;
};

struct SeriesCase {
    const char* name;
    QByteArray before;  // "<none>": no file
    std::vector<Change> changes;
};

// One IniFile with many changes and one save writes what the same series
// of single writes writes.
TEST_F(ProfileTest, SeriesOfChangesGivesTheFileOfSingleWrites) {
    const std::vector<Change> settingsLike = {
        {"Main", "X", "1"},        {"Main", "FileName", "/a b/c.mp3"}, {"List", "X", "2"},
        {"Option", "ListNo", "0"}, {"Lyrics", "Font", "ＭＳ Ｐゴシック"}, {"Option", "DelList", "1"},
        {"Equalizer", "0Eq", "FLAT, 0"}, {"Lyrics", "X", "3"},      {"Tag", "X", "4"}};
    const SeriesCase cases[] = {
        {"no file", "<none>", settingsLike},
        {"comments, blanks and other sections",
         "; comment\n[Main]\nX=9\nY=2\n\n[Other]\nK=v\n\n[List]\nSX=3\n\n",
         settingsLike},
        {"CRLF without a last line end", "[Main]\r\nX=1\r\n[List]\r\nY=2", settingsLike},
        {"header only, no line end", "[Main]", settingsLike},
        {"repeated section and key",
         "[Main]\nX=1\nX=2\n[Tag]\nY=0\n[main]\nX=3\nFileName=old\n", settingsLike},
        {"junk", QByteArray("\x01\xff=\n[Bad]]\nnoequals\n=novalue\n[Main\nX=4\n", 38),
         settingsLike},
        {"same key twice, new sections visited again",
         "[A]\nk=1\n",
         {{"B", "k", "1"}, {"A", "n", "2"}, {"C", "k", "3"}, {"B", "k", "4"}, {"b", "K", "5"},
          {"B", "m", "6"}, {"A", "k", "7"}, {"A", "n", "8"}, {"C", "j", "9"}}},
        {"names refused or padded",
         "[S]\na=1\n",
         {{"S]x", "a", "1"}, {"S", "a=b", "2"}, {"S", ";c", "3"}, {" S ", "a", "4"},
          {"S", " a ", "5"}, {"S", "a", "x\n[Evil]\nb=1"}, {"New ", " k", " v "}}},
    };
    for (const SeriesCase& c : cases) {
        const QString one = dir.filePath("one.ini");
        const QString many = dir.filePath("many.ini");
        QFile::remove(one);
        QFile::remove(many);
        if (c.before != "<none>") {
            for (const QString& p : {one, many}) {
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.before);
            }
        }
        IniFile ini;
        ASSERT_TRUE(ini.load(many));
        for (const Change& ch : c.changes) {
            const bool single = IniWriteString(one, ch.section, ch.key, QString::fromUtf8(ch.value));
            EXPECT_EQ(ini.setString(ch.section, ch.key, QString::fromUtf8(ch.value)), single)
                << c.name << ": " << ch.section << '/' << ch.key;
        }
        int saves = 0;
        static int* counter = nullptr;
        counter = &saves;
        SetProfileWriteHookForTest([] { ++*counter; });
        EXPECT_TRUE(ini.save(many)) << c.name;
        SetProfileWriteHookForTest(nullptr);
        EXPECT_EQ(saves, 1) << c.name;
        QFile a(one), b(many);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), a.readAll()) << c.name;
    }
}

TEST_F(ProfileTest, OneLoadAnswersEveryLookUp) {
    QByteArray text = "[Main]\nX=5\n[Big]\nline=" + QByteArray(2000000, 'z') + "\n";
    for (int i = 0; i < 20000; ++i) text += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    text += "[main]\nX=6\n[Tail]\nName=\"quoted\"\n";
    put(text);
    IniFile ini;
    ASSERT_TRUE(ini.load(path()));
    EXPECT_EQ(ini.readInt("MAIN", "x", 0), 5);
    EXPECT_EQ(ini.readInt("Big", "k19999", 0), 19999);
    EXPECT_EQ(ini.readInt("Big", "K7", 0), 7);
    EXPECT_EQ(ini.readString("Big", "line", "").size(), 127);
    EXPECT_EQ(ini.readString("Tail", "name", ""), "quoted");
    EXPECT_EQ(ini.readString("Tail", "none", "dflt"), "dflt");
    QFile::remove(path());  // the answers come from the one read
    EXPECT_EQ(ini.readInt("Big", "k3", 0), 3);
    IniFile folder;
    EXPECT_FALSE(folder.load(dir.path()));  // exists, but cannot be read as a file
    EXPECT_EQ(folder.readInt("Main", "X", 8), 8);

    // A file larger than any profile of ours is neither read nor rewritten.
    QByteArray huge = "[Main]\nX=5\n";
    huge += QByteArray(kIniMaxFileBytes - huge.size(), ';');
    put(huge);
    EXPECT_EQ(IniReadInt(path(), "Main", "X", 0), 5);
    put(huge + ';');
    EXPECT_EQ(IniReadInt(path(), "Main", "X", 0), 0);
    EXPECT_FALSE(IniWriteString(path(), "Main", "X", "6"));
    EXPECT_EQ(contents().size(), kIniMaxFileBytes + 1);
}

// Reading a small profile takes memory in proportion to it, not the size
// cap: with 8 MiB of address space to spare every read still works.
TEST_F(ProfileTest, SmallFileReadsWithinLittleMemory) {
    put("[Main]\nX=5\n");
    const auto run = bounded_child::Run(
        [&] {
            return IniReadInt(path(), "Main", "X", 0) == 5 &&
                   IniWriteString(path(), "Main", "X", "6") &&
                   IniReadString(path(), "Main", "X", "") == "6";
        },
        bounded_child::AddressSpaceBytes() + (8u << 20), 30);
    EXPECT_TRUE(run.ok) << run.what;
}

TEST_F(ProfileTest, ProcessDyingMidWriteLeavesTheOldFileWhole) {
    QByteArray old = "[Main]\nX=1\n" + QByteArray(100000, ';') + "\n";
    put(old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetProfileWriteHookForTest([] { _exit(3); });
        IniWriteString(path(), "Main", "X", "2");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);  // died inside the write
    EXPECT_EQ(contents(), old);
    EXPECT_TRUE(IniWriteString(path(), "Main", "X", "2"));
    EXPECT_EQ(IniReadInt(path(), "Main", "X", 0), 2);
}

}  // namespace
