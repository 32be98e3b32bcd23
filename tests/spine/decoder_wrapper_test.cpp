// The dlopen wrapper of the decoder library: every call resolved at load,
// a call the library lacks fails with its documented result.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "platform/vbmp3_decoder.h"

namespace quorvex::testing {
namespace {

TEST(Vbmp3Decoder, MissingCallsFailWithTheirErrorResults) {
    QString why;
    auto d = platform::Vbmp3Decoder::Load(QStringLiteral(QUORVEX_PARTIAL_VBMP3), &why);
    ASSERT_TRUE(d) << why.toStdString();
    const QStringList missing = d->missingSymbols();
    EXPECT_FALSE(missing.contains("vbmp3_init"));
    EXPECT_FALSE(missing.contains("vbmp3_getFileType"));
    EXPECT_TRUE(missing.contains("vbmp3_open"));
    EXPECT_EQ(missing.size(), 63 - 2);  // the calls of vbmp3.h but two
    EXPECT_EQ(d->init(), 7);
    EXPECT_EQ(d->getFileType("/x.wav"), 0x40);
    EXPECT_EQ(d->getFileType("x.wav"), -1);
    InputInfo info{};
    EXPECT_EQ(d->open("/x.mp3", &info), 0);
    EXPECT_EQ(d->play(), 0);
    EXPECT_EQ(d->queueNext("/x.mp3", &info), 0);
    EXPECT_EQ(d->getTrackNumber(), 0);
    EXPECT_EQ(d->openSpan("/x.flac", 0, 75, &info), 0);
    EXPECT_EQ(d->queueNextSpan("/x.flac", 75, 0, &info), 0);
    int32_t sec = 5;
    EXPECT_EQ(d->getState(&sec), 0);
    EXPECT_EQ(sec, 5);  // untouched
    // The calls beside the records fail as documented; the lines fall back
    // to the record's (none here).
    char text[8] = "x";
    EXPECT_EQ(d->getTagText("/x.mp3", VBMP3_TEXT_TAG, 0, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    TagInfo tag{};
    EXPECT_EQ(d->setTagText("/x.mp3", &tag, nullptr, 1, 1), 0);
    EXPECT_EQ(d->setListText("/x.rmp", nullptr, nullptr), 0);
    AudioFormat format{};
    EXPECT_EQ(d->getAudioFormat("/x.wav", &format), 0);
    char mime[8] = "x";
    EXPECT_EQ(d->getPicture("/x.mp3", nullptr, 0, mime, sizeof mime), 0);
    EXPECT_STREQ(mime, "");
    EXPECT_EQ(platform::ReadPicture(*d, "/x.mp3"), QByteArray());
    EXPECT_EQ(d->setPicture("/x.mp3", "\xFF\xD8\xFF", 3), 0);
    LyricsLines lines{};
    char texts[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(d->getLyricsText(&lines, texts, sizeof texts), 0);
    EXPECT_EQ(std::string(texts, sizeof texts), std::string(sizeof texts, '\0'));
}

TEST(Vbmp3Decoder, MissingOrBrokenLibraryDoesNotLoad) {
    QTemporaryDir dir;
    QString why;
    EXPECT_FALSE(platform::Vbmp3Decoder::Load(dir.path() + "/libvbmp3.so", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(platform::Vbmp3Decoder::Load(dir.path(), &why));  // a folder
}

TEST(Vbmp3Decoder, TheBuiltLibraryExportsEveryCall) {
    QString why;
    auto d =
        platform::Vbmp3Decoder::Load(QStringLiteral(QUORVEX_TEST_BIN_DIR "/libvbmp3.so"), &why);
    ASSERT_TRUE(d) << why.toStdString();
    EXPECT_TRUE(d->missingSymbols().isEmpty()) << d->missingSymbols().join(' ').toStdString();
}

}  // namespace
}  // namespace quorvex::testing
