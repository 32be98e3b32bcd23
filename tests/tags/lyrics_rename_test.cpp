// A track renamed in the tag editor takes its lyrics files with it; a
// lyrics file whose new name is taken stays, and nothing is overwritten.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tags/lyrics_rename.h"

namespace quorvex::tags {
namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

TEST(LyricsRename, LyricsFilesFollowTheTrackAndNeverOverwrite) {
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    for (const char* ext : {"kra", "lrc", "txt"}) Write(d + "old." + ext, QByteArray("lyrics ") + ext);
    Write(d + "old.mp3.lrc", "not this track's stem");  // a different base name
    Write(d + "oldish.lrc", "another track");
    Write(d + "(A) T.txt", "already there");  // the new name of one is taken

    const QStringList failed = RenameLyricsBeside(d + "old.mp3", d + "(A) T.mp3");
    EXPECT_EQ(failed, QStringList{d + "old.txt"});
    EXPECT_EQ(Read(d + "(A) T.kra"), "lyrics kra");
    EXPECT_EQ(Read(d + "(A) T.lrc"), "lyrics lrc");
    EXPECT_EQ(Read(d + "(A) T.txt"), "already there");
    EXPECT_EQ(Read(d + "old.txt"), "lyrics txt");
    EXPECT_FALSE(QFile::exists(d + "old.kra"));
    EXPECT_FALSE(QFile::exists(d + "old.lrc"));
    EXPECT_EQ(Read(d + "old.mp3.lrc"), "not this track's stem");
    EXPECT_EQ(Read(d + "oldish.lrc"), "another track");

    // No lyrics, or the same stem: nothing happens.
    EXPECT_TRUE(RenameLyricsBeside(d + "none.mp3", d + "other.mp3").isEmpty());
    EXPECT_TRUE(RenameLyricsBeside(d + "(A) T.mp3", d + "(A) T.wav").isEmpty());
    EXPECT_EQ(Read(d + "(A) T.lrc"), "lyrics lrc");
}

}  // namespace
}  // namespace quorvex::tags
