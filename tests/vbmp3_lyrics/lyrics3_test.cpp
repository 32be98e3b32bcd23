// Lyrics3 tags inside a generated MP3 file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_seams.h"
#include "vbmp3.h"

namespace {

std::string Field(const char* id, const std::string& data) {
    char head[9];
    std::snprintf(head, sizeof head, "%s%05zu", id, data.size());
    return head + data;
}

std::string Lyrics3v2(const std::string& fields) {
    std::string body = "LYRICSBEGIN" + fields;
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + size + "LYRICS200";
}

std::string Id3v1() {
    std::string t(128, '\0');
    std::memcpy(t.data(), "TAGtitle", 8);
    return t;
}

class Lyrics3 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/lyrics3_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::string cmd =
            "ffmpeg -v quiet -f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame -b:a 128k "
            "'" +
            dir_ + "/plain.mp3'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        FILE* f = std::fopen((dir_ + "/plain.mp3").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) mp3_.append(buf, n);
        std::fclose(f);
        ASSERT_GT(mp3_.size(), 1000u);
    }
    static void TearDownTestSuite() {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void SetUp() override {
        vbmp3_setKaraokeUse(1);
        vbmp3_setNotTagLyricsLine(0);
        vbmp3_useAtMarkTag(1);
        vbmp3_clearLyrics();
    }
    void TearDown() override {
        lyrics_test::SetOpenPath("");
        lyrics_test::SetAudibleMs(-1);
    }
    static std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    static std::string CurrentAt(int64_t ms) {
        lyrics_test::SetAudibleMs(ms);
        LyricsLines l{};
        vbmp3_getLyrics2(&l);
        return std::string(l.line[5], strnlen(l.line[5], 128));
    }
    static inline std::string dir_;
    static inline std::string mp3_;
};

TEST_F(Lyrics3, V2BeforeId3v1BecomesTheHeldLyrics) {
    std::string lyr = "[00:00]zero\r\n[00:01]one\r\n[00:02][00:04]two\r\n";
    std::string tag = Lyrics3v2(Field("IND", "11") + Field("LYR", lyr) + Field("INF", "info text") +
                                Field("AUT", "author") + Field("EAL", "album") +
                                Field("EAR", "\x89\xCC\x8E\x8C") + Field("ETT", "title"));
    std::string path = Write("v2.mp3", mp3_ + tag + Id3v1());
    lyrics_test::SetOpenPath(path);
    ASSERT_NE(vbmp3_readLyrics3Data(), 0);
    EXPECT_NE(vbmp3_checkTimeTag(), 0);
    EXPECT_EQ(CurrentAt(500), "zero");
    EXPECT_EQ(CurrentAt(1000), "one");
    EXPECT_EQ(CurrentAt(3999), "two");
    EXPECT_EQ(CurrentAt(4000), "two");

    Lyrics3Info info{};
    std::vector<char> text(60000, 'x'), b2(60000, 'x'), b3(60000, 'x');
    EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(path.c_str(), &info, text.data(), b2.data(), b3.data()),
              2);
    EXPECT_EQ(info.ind1[0], '1');
    EXPECT_EQ(info.ind2[0], '1');
    EXPECT_STREQ(info.inf, "info text");
    EXPECT_STREQ(info.aut, "author");
    EXPECT_STREQ(info.eal, "album");
    EXPECT_STREQ(info.ear, "歌詞");  // CP932 field decoded
    EXPECT_STREQ(text.data(), lyr.c_str());
    EXPECT_STREQ(b2.data(), "title");
    EXPECT_STREQ(b3.data(), "");
}

TEST_F(Lyrics3, UntimedV2WithoutId3v1AndV1) {
    std::string path =
        Write("untimed.mp3", mp3_ + Lyrics3v2(Field("IND", "10") + Field("LYR", "la la\r\nlu")));
    lyrics_test::SetOpenPath(path);
    ASSERT_NE(vbmp3_readLyrics3Data(), 0);
    EXPECT_EQ(vbmp3_checkTimeTag(), 0);
    std::vector<char> text(60000);
    EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(path.c_str(), nullptr, text.data(), nullptr, nullptr), 2);
    EXPECT_STREQ(text.data(), "la la\r\nlu");

    std::string v1 = Write("v1.mp3", mp3_ + "LYRICSBEGIN[00:01]old style\r\nLYRICSEND" + Id3v1());
    EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(v1.c_str(), nullptr, text.data(), nullptr, nullptr), 1);
    EXPECT_STREQ(text.data(), "[00:01]old style\r\n");
    lyrics_test::SetOpenPath(v1);
    ASSERT_NE(vbmp3_readLyrics3Data(), 0);
    EXPECT_EQ(CurrentAt(1500), "old style");
}

TEST_F(Lyrics3, ApeTagBetweenLyrics3AndId3v1) {
    std::string ape(32, '\0');
    std::memcpy(ape.data(), "APETAGEX", 8);
    ape[8] = static_cast<char>(0xD0);
    ape[9] = 0x07;  // version 2000
    ape[12] = 32;   // tag size: the footer alone
    std::string path =
        Write("ape.mp3", mp3_ + Lyrics3v2(Field("LYR", "[00:00]ape")) + ape + Id3v1());
    lyrics_test::SetOpenPath(path);
    ASSERT_NE(vbmp3_readLyrics3Data(), 0);
    EXPECT_EQ(CurrentAt(0), "ape");
}

std::string Le32(size_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

std::string Chunk(const char* id, const std::string& data) {
    return id + Le32(data.size()) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// An RMP file: the MP3 file in the "data" chunk, its INFO fields after it.
std::string Rmp(const std::string& mp3) {
    const std::string body =
        "RMP3" + Chunk("data", mp3) + Chunk("LIST", "INFO" + Chunk("INAM", std::string("t\0", 2)));
    return "RIFF" + Le32(body.size()) + body;
}

TEST_F(Lyrics3, InsideTheDataChunkOfAnRmpFile) {
    const struct {
        const char* name;
        std::string mp3;
        const char* current;
    } cases[] = {
        {"v2.rmp", mp3_ + Lyrics3v2(Field("LYR", "[00:00]wrapped")) + Id3v1(), "wrapped"},
        {"odd.rmp", mp3_ + "x" + Lyrics3v2(Field("LYR", "[00:00]odd")), "odd"},
        {"v1.rmp", mp3_ + "LYRICSBEGIN[00:00]first\r\nLYRICSEND" + Id3v1(), "first"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, Rmp(c.mp3));
        lyrics_test::SetOpenPath(path);
        ASSERT_NE(vbmp3_readLyrics3Data(), 0) << c.name;
        EXPECT_EQ(CurrentAt(0), c.current) << c.name;
        std::vector<char> text(60000);
        EXPECT_NE(vbmp3_getFileLyrics3InfoVB(path.c_str(), nullptr, text.data(), nullptr, nullptr),
                  0)
            << c.name;
    }
    // A RIFF file whose data chunk holds no tag, or that has no data chunk.
    for (const std::string& bytes : {Rmp(mp3_ + Id3v1()), std::string("RIFF\x04\0\0\0RMP3"),
                                     "RIFF" + Le32(12) + "RMP3" + Chunk("LIST", "INFO") +
                                         Lyrics3v2(Field("LYR", "[00:00]outside"))}) {
        lyrics_test::SetOpenPath(Write("none.rmp", bytes));
        EXPECT_EQ(vbmp3_readLyrics3Data(), 0);
    }
}

TEST_F(Lyrics3, DamagedOrMissingTags) {
    ASSERT_TRUE(vbmp3_setLyricsFile(Write("keep.lrc", "[00:00]kept\n").c_str()));
    std::string good = Lyrics3v2(Field("LYR", "[00:00]x"));
    std::string lyingSize = good;
    lyingSize.replace(lyingSize.size() - 15, 6, "999999");  // beyond the file start
    std::string shortSize = good;
    shortSize.replace(shortSize.size() - 15, 6, "000020");   // no LYRICSBEGIN there
    std::string lyingField = Lyrics3v2("LYR99999[00:00]x");  // field beyond the tag
    const std::pair<const char*, std::string> files[] = {
        {"none.mp3", mp3_ + Id3v1()},
        {"lying.mp3", lyingSize + Id3v1()},
        {"short.mp3", mp3_ + shortSize},
        {"v1noend.mp3", mp3_ + "LYRICSBEGINabc" + Id3v1()},
        {"v1nobegin.mp3", "LYRICSEND"},
        {"empty.mp3", ""},
        {"tiny.mp3", "TAG"},
    };
    for (const auto& [name, bytes] : files) {
        std::string path = Write(name, bytes);
        lyrics_test::SetOpenPath(path);
        EXPECT_EQ(vbmp3_readLyrics3Data(), 0) << name;
        std::vector<char> text(60000, 'x');
        EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(path.c_str(), nullptr, text.data(), nullptr, nullptr),
                  0)
            << name;
        EXPECT_EQ(text[0], '\0') << name;
    }
    // A field that claims more than the tag holds is skipped, the tag still found.
    std::string path = Write("field.mp3", mp3_ + lyingField);
    lyrics_test::SetOpenPath(path);
    EXPECT_NE(vbmp3_readLyrics3Data(), 0);
    lyrics_test::SetOpenPath(dir_ + "/missing.mp3");
    EXPECT_EQ(vbmp3_readLyrics3Data(), 0);
    lyrics_test::SetOpenPath("");
    EXPECT_EQ(vbmp3_readLyrics3Data(), 0);
    EXPECT_EQ(vbmp3_getFileLyrics3InfoVB(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The tag with the broken field replaced the held lyrics (with none).
    EXPECT_EQ(CurrentAt(0), "");
}

}  // namespace
