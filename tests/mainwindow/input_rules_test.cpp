#include "mainwindow/input_rules.h"

#include <gtest/gtest.h>

namespace quorvex::mainwindow {
namespace {

TEST(PanelGesture, Table) {
    struct Case {
        int downX, downY, x, y;
        PanelGesture g;
    } cases[] = {
        {10, 10, 10, 10, PanelGesture::Click},
        {10, 10, 20, 13, PanelGesture::DragRight},  // 10 right, 3 down
        {10, 10, 5, 5, PanelGesture::DragUp},       // 5 up, 5 left: equal counts as vertical
        {10, 10, 15, 15, PanelGesture::DragDown},
        {10, 10, 0, 12, PanelGesture::DragLeft},
        {10, 10, 10, 30, PanelGesture::DragDown},
        {10, 10, 11, 0, PanelGesture::DragUp},
        {10, 10, 10, 9, PanelGesture::DragUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPanelGesture(c.downX, c.downY, c.x, c.y), c.g)
            << c.downX << "," << c.downY << " -> " << c.x << "," << c.y;
}

TEST(ViewType, GroupAndVariantStepping) {
    EXPECT_EQ(NextViewVariant(42), 40);
    EXPECT_EQ(NextViewGroup(53), 0);
    EXPECT_EQ(NextViewGroup(0), 10);
    EXPECT_EQ(NextViewGroup(46), 50);
    const int last[] = {6, 15, 24, 34, 42, 53};
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(NextViewVariant(static_cast<int16_t>(last[g])), g * 10) << g;
        EXPECT_EQ(NextViewVariant(static_cast<int16_t>(last[g] - 1)), last[g]) << g;
    }
}

TEST(KeyLatch, FiresOncePerPressAndOnlyWithAltAlone) {
    KeyLatchRule keys;
    EXPECT_EQ(keys.KeyDown(39, 4), HotKey::Next);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(keys.KeyDown(39, 4), HotKey::None);
    keys.KeyUp();
    EXPECT_EQ(keys.KeyDown(37, 4), HotKey::Previous);
    keys.KeyUp();
    EXPECT_EQ(keys.KeyDown(38, 4), HotKey::Play);
    keys.KeyUp();
    EXPECT_EQ(keys.KeyDown(40, 4), HotKey::Stop);
    keys.KeyUp();
    EXPECT_EQ(keys.KeyDown(39, 5), HotKey::None);  // Shift+Alt
    EXPECT_EQ(keys.KeyDown(39, 0), HotKey::None);
    EXPECT_EQ(keys.KeyDown(65, 4), HotKey::None);
    EXPECT_FALSE(keys.KeyLatch);
}

}  // namespace
}  // namespace quorvex::mainwindow
