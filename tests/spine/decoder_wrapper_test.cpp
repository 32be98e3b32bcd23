// The dlopen wrapper of the decoder library: every call resolved at load,
// a call the library lacks fails with its documented result.
#include <gtest/gtest.h>

#include <QTemporaryDir>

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
    EXPECT_EQ(missing.size(), 48 - 2);  // the calls of vbmp3.h but two
    EXPECT_EQ(d->init(), 7);
    EXPECT_EQ(d->getFileType("/x.wav"), 0x40);
    EXPECT_EQ(d->getFileType("x.wav"), -1);
    InputInfo info{};
    EXPECT_EQ(d->open("/x.mp3", &info), 0);
    EXPECT_EQ(d->play(), 0);
    EXPECT_EQ(d->queueNext("/x.mp3", &info), 0);
    EXPECT_EQ(d->getTrackNumber(), 0);
    int32_t sec = 5;
    EXPECT_EQ(d->getState(&sec), 0);
    EXPECT_EQ(sec, 5);  // untouched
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
