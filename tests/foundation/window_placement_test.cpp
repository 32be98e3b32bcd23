// Window placement as a table over plain rectangles: the first opening
// beside the main window, a remembered position kept, or brought back onto
// the nearest screen when its monitor is gone.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window_placement.h"

namespace quorvex::platform {

void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.x << ',' << r.y << ' ' << r.w << 'x' << r.h;
}

namespace {

const std::vector<Rect> kOne = {{0, 0, 1920, 1080}};
// A second monitor right of the first, smaller and lower.
const std::vector<Rect> kTwo = {{0, 0, 1920, 1080}, {1920, 200, 1280, 800}};

TEST(WindowPlacement, FirstOpeningBesideTheMainWindow) {
    const struct {
        const char* name;
        Rect anchor;
        std::vector<Rect> screens;
        Rect expected;
    } cases[] = {
        {"below, left edges aligned", {100, 100, 320, 128}, kOne, {100, 228, 350, 430}},
        {"no room below: right of it, up onto the screen", {100, 800, 320, 128}, kOne,
         {420, 650, 350, 430}},
        {"no room below, room right", {100, 600, 320, 128}, kOne, {420, 600, 350, 430}},
        {"no room below nor right: below, pushed onto the screen",
         {1700, 900, 220, 128}, kOne, {1570, 650, 350, 430}},
        {"on the second screen it stays there",
         {2000, 300, 320, 128}, kTwo, {2000, 428, 350, 430}},
        {"second screen too short below: right, on that screen",
         {2000, 700, 320, 128}, kTwo, {2320, 570, 350, 430}},
        {"no screens: below", {100, 100, 320, 128}, {}, {100, 228, 350, 430}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceBeside(c.anchor, 350, 430, c.screens), c.expected);
    }
}

TEST(WindowPlacement, RememberedPositionOnOrOffTheScreens) {
    const struct {
        const char* name;
        Rect stored;
        std::vector<Rect> screens;
        Rect expected;
    } cases[] = {
        {"on screen: kept", {300, 200, 350, 430}, kOne, {300, 200, 350, 430}},
        {"partly off the right edge, title still grabbable: kept",
         {1800, 200, 350, 430}, kOne, {1800, 200, 350, 430}},
        {"title above the top edge: brought down", {300, -100, 350, 430}, kOne,
         {300, 0, 350, 430}},
        {"on a monitor that is gone (right): to the nearest screen's edge",
         {2500, 300, 350, 430}, kOne, {1570, 300, 350, 430}},
        {"far below every screen", {100, 5000, 350, 430}, kOne, {100, 650, 350, 430}},
        {"on the second monitor: kept", {2500, 300, 350, 430}, kTwo, {2500, 300, 350, 430}},
        {"below the second monitor: onto it, the nearer one",
         {2500, 1500, 350, 430}, kTwo, {2500, 570, 350, 430}},
        {"left of every screen, larger than it: top-left corner shown",
         {-3000, 10, 2500, 1300}, kOne, {0, 0, 2500, 1300}},
        {"no screens: unchanged", {-3000, 10, 350, 430}, {}, {-3000, 10, 350, 430}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BringOntoScreens(c.stored, c.screens), c.expected);
    }
}

// First openings apart from the windows already open: beside the main
// window where that is free, else beside the others, always on the screen.
TEST(WindowPlacement, FirstOpeningApartFromTheOthers) {
    const Rect main{0, 0, 320, 128};
    struct Case {
        const char* name;
        std::vector<Rect> taken;
        Rect expected;
    } cases[] = {
        {"nothing open", {}, {0, 128, 300, 200}},
        {"below taken: right of the main window", {{0, 128, 320, 430}}, {320, 0, 300, 200}},
        {"below and right taken", {{0, 128, 320, 430}, {320, 0, 660, 240}}, {0, 558, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = PlaceApart(main, 300, 200, c.taken, kOne);
        EXPECT_EQ(r, c.expected);
        for (const Rect& t : c.taken) EXPECT_EQ(OverlapArea(r, t), 0);
        EXPECT_EQ(OverlapArea(r, main), 0);
    }
    // A crowded screen: no free place; the least covered one, never over
    // the main window.
    const std::vector<Rect> small = {{0, 0, 1600, 900}};
    const std::vector<Rect> crowd = {{0, 212, 662, 235}, {662, 212, 562, 332}, {0, 458, 353, 433}};
    const Rect m2{0, 0, 360, 212};
    const Rect crowded = PlaceApart(m2, 520, 379, crowd, small);
    EXPECT_EQ(OverlapArea(crowded, m2), 0);
    long long covered = 0;
    for (const Rect& t : crowd) covered += OverlapArea(crowded, t);
    EXPECT_LT(covered, 520LL * 379 / 4) << crowded.x << "," << crowded.y;
    EXPECT_TRUE(crowded.x >= 0 && crowded.y >= 0 && crowded.right() <= 1600 && crowded.bottom() <= 900);
    EXPECT_TRUE(TitleCovered({100, 50, 300, 200}, {main}));
    EXPECT_FALSE(TitleCovered({0, 128, 300, 200}, {main}));
}

// Docked frames touch along a shared side; a frame near another's edge or
// a screen edge snaps onto it, one axis at a time.
TEST(WindowPlacement, DockingAndSnapping) {
    const Rect main{100, 100, 320, 128};
    EXPECT_TRUE(Docked({100, 228, 300, 200}, main));   // below
    EXPECT_TRUE(Docked({420, 150, 300, 200}, main));   // right
    EXPECT_TRUE(Docked({421, 150, 300, 200}, main));   // within a pixel
    EXPECT_FALSE(Docked({425, 150, 300, 200}, main));  // a gap
    EXPECT_FALSE(Docked({420, 400, 300, 200}, main));  // corner to corner only
    struct Case {
        const char* name;
        Rect window, expected;
    } cases[] = {
        {"8 px right of it: onto its right edge", {428, 160, 300, 200}, {420, 160, 300, 200}},
        {"6 px below, 4 px in: below, edges aligned", {104, 234, 300, 200}, {100, 228, 300, 200}},
        {"far away: stays", {700, 500, 300, 200}, {700, 500, 300, 200}},
        {"near the screen's left and bottom", {7, 874, 300, 200}, {0, 880, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Snap(c.window, {main}, kOne), c.expected);
    }
}

}  // namespace
}  // namespace quorvex::platform
