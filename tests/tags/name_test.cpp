// The file-name template, the checks on a typed name and the rename that
// never replaces a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playlist/name_template.h"
#include "tags/rename.h"

namespace quorvex::tags {
namespace {

using playlist::BuildFileName;

TEST(BuildFileName, TemplateTable) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Title T1, artist A1, album B1, genre Rock.
    const Case cases[] = {
        {"(*N) *T", "(A1) T1"},
        {"(*n) *t", "(A1) T1"},  // lower-case codes
        {"*B-*b *G/*g", "B1-B1 Rock/Rock"},
        {"*X*T", "XT1"},  // a star before a letter that is no code
        {"*T*", "T1*"},   // a trailing star stays
        {"**T", "*T"},    // the second star is literal, the T copied
        {"***T", "*T1"},
        {"  *T - *N  ", "T1 - A1"},  // blanks around the template removed
        {"\t*T\n", "\tT1\n"},        // other white space stays
        {"\u3000*T\u3000", "\u3000T1\u3000"},
        {"", ""},
        {"   ", ""},
        {"*", "*"},
        {"a*", "a*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildFileName(QString::fromUtf8(c.format), "T1", "A1", "B1", "Rock"),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST(BuildFileName, FieldsGoInUnchanged) {
    EXPECT_EQ(BuildFileName("(*N) *T", " 題 ", "a/b?:*T", "", ""), "(a/b?:*T)  題 ");
    EXPECT_EQ(BuildFileName("(*N) *T", "T", "", "", ""), "() T");
}

TEST(NameTemplate, BuiltNamesReadBack) {
    // Literal text before a field, a NUL followed by a digit among it.
    const std::pair<QString, QString> cases[] = {
        {"(*N) *T", "Ti"}, {"*T - *N [*B]", "Ti"}, {QString("x") + QChar(0) + "6 *T", "Ti"},
        {"**T*", ""}};
    for (const auto& [format, title] : cases) {
        const QString built = BuildFileName(format, "Ti", "Ar", "Al", "Ge");
        const playlist::NameFields back = playlist::MatchNameTemplate(format, built);
        EXPECT_TRUE(back.matched) << format.toStdString();
        EXPECT_EQ(back.title, title);
    }
}

TEST(CheckNewName, RefusedNames) {
    const QString refused[] = {"", "   ", "() Title.mp3", "  () T.mp3", "a/b.mp3", "../x.mp3",
                               "/etc/x", ".", "..", " .. ", QString("a") + QChar(0) + "b.mp3",
                               // only an extension: a blank template's proposal
                               ".mp3", "  .rmp ", ".wav"};
    for (const QString& name : refused) {
        QString out = "unchanged";
        EXPECT_EQ(CheckNewName(name, &out), NameCheck::Invalid) << name.toStdString();
        EXPECT_EQ(out, "unchanged");
    }
}

TEST(CheckNewName, AcceptedNamesAreTrimmed) {
    const std::pair<QString, QString> cases[] = {
        {"  (A) T.mp3 ", "(A) T.mp3"},
        {"()T.mp3", "()T.mp3"},
        {"what?.mp3", "what?.mp3"},
        {"...", "..."},
        {"曲名.rmp", "曲名.rmp"},
        // Only blanks are trimmed: tabs, line breaks and U+3000 are the name's.
        {"\tT.mp3", "\tT.mp3"},
        {" T.mp3\n ", "T.mp3\n"},
        {"\u3000曲.mp3\u3000", "\u3000曲.mp3\u3000"},
    };
    for (const auto& [in, expected] : cases) {
        QString out;
        ASSERT_EQ(CheckNewName(in, &out), NameCheck::Ok) << in.toStdString();
        EXPECT_EQ(out, expected);
    }
}

TEST(CheckNewName, LongNamesCutOnACharacterBoundaryBeforeTheExtension) {
    // 100 three-byte characters: 300 bytes, plus ".mp3".
    const QString base = QString(100, QChar(0x3042));
    QString out;
    ASSERT_EQ(CheckNewName(base + ".mp3", &out), NameCheck::Ok);
    EXPECT_TRUE(out.endsWith(".mp3"));
    const QByteArray bytes = QFile::encodeName(out);
    EXPECT_LE(bytes.size(), kMaxNameBytes);
    EXPECT_EQ(out, QString(83, QChar(0x3042)) + ".mp3");  // 249 + 4 bytes
    EXPECT_TRUE(QString::fromUtf8(bytes) == out);
    // A four-byte character is never split either.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");
    QString e;
    for (int i = 0; i < 70; ++i) e += emoji;
    ASSERT_EQ(CheckNewName(e + ".mp3", &out), NameCheck::Ok);
    EXPECT_EQ(QFile::encodeName(out).size(), 62 * 4 + 4);
    // Exactly 255 bytes is kept whole; no room for the extension is refused.
    const QString exact = QString(251, 'a') + ".mp3";
    ASSERT_EQ(CheckNewName(exact, &out), NameCheck::Ok);
    EXPECT_EQ(out, exact);
    EXPECT_EQ(CheckNewName("a." + QString(300, 'x'), &out), NameCheck::Invalid);
    EXPECT_EQ(CheckNewName(QString(300, 'x'), &out), NameCheck::Ok);
    EXPECT_EQ(out, QString(255, 'x'));
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(RenameNoReplace, MovesTheFileKeepingBytesAndPermissions) {
    QTemporaryDir dir;
    const QString from = dir.filePath("a.mp3"), to = dir.filePath("(歌手) 題?.mp3");
    Write(from, QByteArray("\x00\xff\x10 audio", 9));
    ASSERT_EQ(chmod(QFile::encodeName(from).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(from).constData(), &before), 0);
    ASSERT_TRUE(RenameNoReplace(from, to));
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(Read(to), QByteArray("\x00\xff\x10 audio", 9));
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(to).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString from = dir.filePath("a.mp3"), to = dir.filePath("b.mp3");
    Write(from, "first");
    Write(to, "second");
    EXPECT_EQ(RenameNoReplace(QFile::encodeName(from).constData(),
                              QFile::encodeName(to).constData()),
              EEXIST);
    EXPECT_EQ(Read(from), "first");
    EXPECT_EQ(Read(to), "second");
    // A missing source or folder fails without creating anything.
    EXPECT_FALSE(RenameNoReplace(dir.filePath("none.mp3"), dir.filePath("c.mp3")));
    EXPECT_FALSE(RenameNoReplace(from, dir.filePath("no/such/c.mp3")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace quorvex::tags
