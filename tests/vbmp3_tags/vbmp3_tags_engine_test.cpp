// The tag calls inside the real libvbmp3.so together with the engine: the
// open file's tag and stream information, the type flags, RMP files.
#include <gtest/gtest.h>

#include <cstring>

#include "tag_fixtures.h"
#include "vbmp3.h"

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

TagInfo Record(const std::string& title, const std::string& artist, int genre) {
    TagInfo t;
    std::memset(&t, 0, sizeof t);
    std::memcpy(t.title, title.data(), std::min(title.size(), sizeof t.title));
    std::memcpy(t.artist, artist.data(), std::min(artist.size(), sizeof t.artist));
    t.genre = genre;
    return t;
}

class TagsWithEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QUORVEX_ALSA_DEVICE", "null", 1);
        vbmp3_init();
    }
    void TearDown() override {
        vbmp3_close();
        vbmp3_free();
    }
    TempDir dir_;
};

TEST_F(TagsWithEngine, OpenFileTagAndStreamInformation) {
    const std::string path = Lame(dir_, "open.mp3", "-b 128", 4.0);
    EXPECT_EQ(vbmp3_getFileType(path.c_str()) & (VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2), 0);
    const TagInfo rec = Record("開いた曲", "Artist", 17);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    EXPECT_EQ(vbmp3_getFileType(path.c_str()) & (VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2),
              VBMP3_FT_ID3V1 | VBMP3_FT_ID3V2);

    TagInfo tag;
    MpegInfo mpeg;
    EXPECT_EQ(vbmp3_getTagInfo(&tag), 0);  // nothing open
    EXPECT_EQ(vbmp3_getMpegInfo(&mpeg), 0);

    InputInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_NE(vbmp3_open(path.c_str(), &info), 0);
    EXPECT_EQ(Text(info.title), "開いた曲");
    std::memset(&tag, 0, sizeof tag);
    ASSERT_EQ(vbmp3_getTagInfo(&tag), 1);
    EXPECT_EQ(Text(tag.title), "開いた曲");
    EXPECT_EQ(tag.genre, 17);
    std::memset(&mpeg, 0, sizeof mpeg);
    ASSERT_EQ(vbmp3_getMpegInfo(&mpeg), 1);
    EXPECT_EQ(mpeg.value[13], info.totalSec);
    EXPECT_EQ(mpeg.value[9], info.sampleRate);

    // A write to the open file is seen by the next read.
    const TagInfo edited = Record("更新後", "Artist", 17);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &edited, 1, 1), 1);
    std::memset(&tag, 0, sizeof tag);
    ASSERT_EQ(vbmp3_getTagInfo(&tag), 1);
    EXPECT_EQ(Text(tag.title), "更新後");

    vbmp3_close();
    EXPECT_EQ(vbmp3_getTagInfo(&tag), 0);
}

TEST_F(TagsWithEngine, RmpFileOpensWithItsFields) {
    const std::string path = Lame(dir_, "wrap.mp3", "-b 128", 3.0);
    const TagInfo rec = Record("包む", "Artist", 8);
    ASSERT_EQ(vbmp3_setTagInfo(path.c_str(), &rec, 1, 1), 1);
    ASSERT_EQ(vbmp3_changeRmp(path.c_str()), 1);
    const int32_t type = vbmp3_getFileType(path.c_str());
    EXPECT_EQ(type & (VBMP3_FT_RMP | VBMP3_FT_RIFFINFO), VBMP3_FT_RMP | VBMP3_FT_RIFFINFO);

    InputInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_NE(vbmp3_open(path.c_str(), &info), 0);
    EXPECT_EQ(Text(info.title), "包む");
    EXPECT_EQ(info.totalSec, 3);
    MpegInfo mpeg;
    std::memset(&mpeg, 0, sizeof mpeg);
    ASSERT_EQ(vbmp3_getMpegInfo(&mpeg), 1);
    EXPECT_EQ(mpeg.value[13], 3);
    vbmp3_close();

    ASSERT_EQ(vbmp3_changeMp3(path.c_str()), 1);
    EXPECT_EQ(vbmp3_getFileType(path.c_str()) & VBMP3_FT_RMP, 0);
}

}  // namespace
