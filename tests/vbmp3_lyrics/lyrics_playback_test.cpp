// Lyrics timed against real playback: the engine plays into a paced test
// device and the lines follow what is audible.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "alsa_test_config.h"
#include "vbmp3.h"

namespace {

const char* const kNames[] = {"zero", "one", "two", "three", "four", "five", "six", "seven"};

std::string Lines() {
    std::string s;
    for (int i = 0; i < 8; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "[00:%02d.00]%s\r\n", i, kNames[i]);
        s += line;
    }
    return s;
}

void Write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class LyricsPlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lyrics_play_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        quorvex::testing::WriteAlsaTestConfig(dir_);
        setenv("QUORVEX_ALSA_DEVICE", "qtest_quick", 1);  // paced at 4x real time
        mp3_ = dir_ + "/song.mp3";
        std::string cmd =
            "ffmpeg -v quiet -f lavfi -i sine=frequency=440:duration=8 -c:a libmp3lame -b:a 128k "
            "'" +
            mp3_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        vbmp3_init();
        vbmp3_setKaraokeUse(1);
        vbmp3_setNotTagLyricsLine(0);
        vbmp3_useAtMarkTag(1);
    }
    void TearDown() override {
        vbmp3_stop();
        vbmp3_close();
        vbmp3_clearLyrics();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Plays from the start, pauses after `wall` seconds and checks the lines
    // against the position the library reports.
    void CheckWhilePaused(double wall) {
        ASSERT_EQ(vbmp3_play(), 1);
        std::this_thread::sleep_for(std::chrono::duration<double>(wall));
        ASSERT_EQ(vbmp3_pause(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the device settles
        int32_t sec = -1;
        vbmp3_getState(&sec);
        LyricsLines l{};
        ASSERT_EQ(vbmp3_getLyrics2(&l), 1);
        int ms = l.reserved[2];
        EXPECT_GE(ms, 500);
        EXPECT_LE(ms, 7000);
        EXPECT_EQ(ms / 1000, sec);  // the same audible moment as the monitor's
        int current = ms / 1000;
        EXPECT_STREQ(l.line[5], kNames[current]);
        EXPECT_STREQ(l.line[6], current >= 1 ? kNames[current - 1] : "");
        EXPECT_STREQ(l.line[1], current <= 6 ? kNames[current + 1] : "");
        EXPECT_EQ(l.reserved[0], current);
        // Paused: the moment holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        LyricsLines again{};
        vbmp3_getLyrics2(&again);
        EXPECT_EQ(again.reserved[2], ms);
        EXPECT_STREQ(again.line[5], l.line[5]);
    }
    std::string dir_, mp3_;
};

TEST_F(LyricsPlayback, LyricsFileFollowsTheAudiblePosition) {
    Write(dir_ + "/song.lrc", Lines());
    InputInfo info{};
    ASSERT_EQ(vbmp3_open(mp3_.c_str(), &info), 1);
    vbmp3_clearLyrics();
    ASSERT_NE(vbmp3_setLyricsFile((dir_ + "/song.lrc").c_str()), 0);
    LyricsLines before{};
    EXPECT_EQ(vbmp3_getLyrics2(&before), 1);  // open, not playing: the start
    EXPECT_STREQ(before.line[5], "zero");
    CheckWhilePaused(0.6);  // about 2.4 s of audio
}

TEST_F(LyricsPlayback, Lyrics3TagOfTheOpenFile) {
    std::string lyr = Lines();
    char field[16];
    std::snprintf(field, sizeof field, "LYR%05zu", lyr.size());
    std::string body = "LYRICSBEGININD0000211" + std::string(field) + lyr;
    char size[8];
    std::snprintf(size, sizeof size, "%06zu", body.size());
    Write(mp3_, body + size + "LYRICS200");
    InputInfo info{};
    ASSERT_EQ(vbmp3_open(mp3_.c_str(), &info), 1);
    EXPECT_GE(info.totalSec, 7);
    vbmp3_clearLyrics();
    ASSERT_NE(vbmp3_readLyrics3Data(), 0);
    EXPECT_NE(vbmp3_checkTimeTag(), 0);
    CheckWhilePaused(1.1);  // about 4.4 s of audio
    vbmp3_close();
    LyricsLines closed{};
    EXPECT_EQ(vbmp3_getLyrics2(&closed), 0);  // nothing open: nothing shown
    EXPECT_EQ(closed.line[5][0], '\0');
}

}  // namespace
