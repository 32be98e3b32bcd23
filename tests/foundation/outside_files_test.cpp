// Files named from outside that are no regular files: a FIFO under a list's,
// the settings file's, a lyrics file's or a MIDI file's name, or a link to
// /dev/zero. Every reader refuses them at once; before, each one blocked in
// open for a writer or read for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "../support/bounded_child.h"
#include "lyrics/lyrics_sources.h"
#include "platform/profile.h"
#include "platform/regular_file.h"
#include "playlist/line_reader.h"
#include "playlist/midi_info.h"

using namespace quorvex;

namespace {

// A small standard MIDI file with a track name.
QByteArray TitledMidi() {
    QByteArray track("\x00\xFF\x03\x05Title\x00\xFF\x2F\x00", 13);
    QByteArray head("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk", 18);
    head.append(char(0)).append(char(0)).append(char(0)).append(char(track.size()));
    return head + track;
}

struct Reader {
    const char* name;
    const char* file;  // the name it reads
    QByteArray content;  // what a regular file under that name holds
    // True when the reader took the file as read.
    std::function<bool(const QString& path)> read;
};

const Reader kReaders[] = {
    {"settings file", "Quorvex.ini", "[Main]\r\nVolume=3\r\n",
     [](const QString& path) {
         platform::IniFile ini;
         return ini.load(path) && ini.readInt("Main", "Volume", 0) == 3;
     }},
    {"list file", "list.m3u", "/music/a.mp3\r\n",
     [](const QString& path) {
         int lines = 0;
         return playlist::ForEachLine(path, [&](const QByteArray&) { ++lines; }) && lines == 1;
     }},
    {"MIDI titles", "song.mid", TitledMidi(),
     [](const QString& path) { return playlist::ReadMidiInfo(path).title == "Title"; }},
    {"lyrics file", "song.txt", "words",
     [](const QString& path) { return lyrics::ReadLyricsFileBytes(path) == "words"; }},
    {"whole file", "any.bin", "bytes",
     [](const QString& path) {
         return platform::ReadRegularFile(path, 64).value_or(QByteArray()) == "bytes";
     }},
};

}  // namespace

TEST(OutsideFiles, OnlyRegularFilesAreReadAndNothingElseBlocks) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(r.file));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.content);
        }
        EXPECT_TRUE(r.read(path));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const auto fifo = bounded_child::Run([&] { return !r.read(path); }, 1u << 31, 20);
        EXPECT_TRUE(fifo.ok) << "FIFO: " << fifo.what;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link("/dev/zero", path));
        const auto zero = bounded_child::Run([&] { return !r.read(path); }, 1u << 31, 20);
        EXPECT_TRUE(zero.ok) << "/dev/zero: " << zero.what;
    }
}

TEST(OutsideFiles, AWholeFileReadIsBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(65, 'x'));
    f.close();
    EXPECT_FALSE(platform::ReadRegularFile(path, 64));
    EXPECT_EQ(platform::ReadRegularFile(path, 65)->size(), 65);
    EXPECT_FALSE(platform::ReadRegularFile(dir.path(), 64));  // a folder
    EXPECT_FALSE(platform::ReadRegularFile(dir.filePath("missing"), 64));
}
