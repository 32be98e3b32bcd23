// The soundfont search and what a MIDI open answers without one.
#include "soundfont.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mci.h"
#include "mci_fixtures.h"
#include "midi_source.h"

using namespace mcitest;
namespace fs = std::filesystem;

namespace {
const char* kDebianFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

TEST(Soundfont, ProgramFolderFirstThenDebian) {
    TempDir home;
    setenv("QUORVEX_HOME", home.path.c_str(), 1);
    EXPECT_EQ(quorvex::mci::findSoundfont(), "/usr/share/sounds/sf2/default-GM.sf2");

    fs::create_symlink(kDebianFont, home.file("b.SF2"));
    fs::create_symlink(kDebianFont, home.file("a.sf2"));
    fs::create_directory(home.file("0.sf2"));  // a folder is no soundfont
    EXPECT_EQ(quorvex::mci::findSoundfont(), home.file("a.sf2"));
    fs::create_symlink(kDebianFont, home.file("Quorvex.sf2"));
    EXPECT_EQ(quorvex::mci::findSoundfont(), home.file("Quorvex.sf2"));
    unsetenv("QUORVEX_HOME");
}

TEST(Soundfont, MissingOrBrokenSoundfont) {
    TempDir dir;
    writeFile(dir.file("song.mid"), tempoChangeSong());
    writeFile(dir.file("broken.sf2"), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    std::unique_ptr<quorvex::mci::Source> s;
    EXPECT_EQ(quorvex::mci::MidiSource::create(dir.file("song.mid"), "", s),
              MCI_ERR_CANNOT_LOAD_DRIVER);
    EXPECT_EQ(quorvex::mci::MidiSource::create(dir.file("song.mid"), dir.file("broken.sf2"), s),
              MCI_ERR_CANNOT_LOAD_DRIVER);
    EXPECT_FALSE(s);
    EXPECT_EQ(quorvex::mci::MidiSource::create(dir.file("song.mid"), kDebianFont, s), 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->lengthMs(), kTempoChangeSongMs);
}
