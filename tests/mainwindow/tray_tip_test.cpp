// The tray tip: title, "／", artist in at most 63 bytes of UTF-8, cut only
// between characters.
#include "mainwindow/tray_tip.h"

#include <gtest/gtest.h>

namespace quorvex::mainwindow {
namespace {

TEST(TrayTip, CutsTo63BytesBetweenCharacters) {
    struct Case {
        QString title, artist, tip;
    };
    const QString kana20 =
        QString::fromUtf8("あいうえおかきくけこさしすせそたちつてと");  // 60 bytes
    const Case cases[] = {
        {"Title", "Artist", "Title／Artist"},
        {"", "", "／"},
        // 60 + 3 bytes fill the field exactly.
        {kana20, "x", kana20 + "／"},
        // 18 kana (54 bytes) + "／" (3) + "abcd" is 61 bytes: an ideograph
        // more would end at 64 and goes whole; after "abc" one still fits.
        {kana20.left(18), QString::fromUtf8("abcd漢"), kana20.left(18) + "／abcd"},
        {kana20.left(18), QString::fromUtf8("abc漢字"),
         kana20.left(18) + QString::fromUtf8("／abc漢")},
        // A character beyond the basic plane (4 bytes) is not split either.
        {QString(59, 'a'), QString::fromUtf8("\U0001F3B5"), QString(59, 'a') + "／"},
        {QString(56, 'a'), QString::fromUtf8("\U0001F3B5z"),
         QString(56, 'a') + "／" + QString::fromUtf8("\U0001F3B5")},
    };
    for (const Case& c : cases) {
        const QString tip = TrayTipText(c.title, c.artist);
        EXPECT_EQ(tip, c.tip) << c.title.toStdString() << " / " << c.artist.toStdString();
        EXPECT_LE(tip.toUtf8().size(), 63);
    }
}

}  // namespace
}  // namespace quorvex::mainwindow
