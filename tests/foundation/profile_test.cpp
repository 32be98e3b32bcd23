#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "../support/qt_printers.h"
#include "platform/profile.h"
#include "platform/profile_test_hooks.h"

using namespace quorvex::platform;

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

TEST_F(ProfileTest, StringIsCutAt127BytesNeverInsideACharacter) {
    const QString longAscii(200, 'a');
    IniWriteString(path(), "S", "a", longAscii);
    EXPECT_EQ(IniReadString(path(), "S", "a", ""), QString(127, 'a'));
    // 126 ASCII bytes then a three-byte character: byte 127 is inside it.
    const QString mixed = QString(126, 'b') + QString::fromUtf8("日本");
    IniWriteString(path(), "S", "m", mixed);
    EXPECT_EQ(IniReadString(path(), "S", "m", ""), QString(126, 'b'));
    const QString jp = QString::fromUtf8("ＭＳ Ｐゴシック");
    IniWriteString(path(), "Lyrics", "Font", jp);
    EXPECT_EQ(IniReadString(path(), "Lyrics", "Font", ""), jp);
}

TEST_F(ProfileTest, LegacyBytesReadAsCp932) {
    put("[S]\nname=\x93\xfa\x96\x7b\n");  // "日本" in Shift-JIS
    EXPECT_EQ(IniReadString(path(), "S", "name", ""), QString::fromUtf8("日本"));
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
}

TEST_F(ProfileTest, UnwritableFileReportsFailureAndKeepsOldContents) {
    EXPECT_FALSE(IniWriteString(dir.filePath("missing/x.ini"), "S", "a", "1"));
    put("[S]\na=1\n");
    const QString sub = dir.filePath("ro");
    QDir().mkdir(sub);
    const QString roPath = sub + "/x.ini";
    QFile::copy(path(), roPath);
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (access(sub.toLocal8Bit().constData(), W_OK) == 0) GTEST_SKIP() << "running as root";
    EXPECT_FALSE(IniWriteString(roPath, "S", "a", "2"));
    EXPECT_EQ(IniReadInt(roPath, "S", "a", 0), 1);
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
