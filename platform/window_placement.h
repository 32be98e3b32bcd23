// Where a window goes on the screens: the first opening of a secondary
// window beside the main window, and a remembered position brought back
// onto a screen when the monitor it lay on is gone. Plain rectangles in
// pixels; AvailableScreens gives the desktop's screens as such.
#pragma once

#include <QPoint>
#include <optional>
#include <vector>

class QWidget;

namespace quorvex::platform {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }    // one past the last column
    int bottom() const { return y + h; }   // one past the last row
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Overlapping area of two rectangles (0 when apart).
long long OverlapArea(const Rect& a, const Rect& b);

// The screen a rectangle is on: most overlap, else the one nearest its
// centre; -1 when there are no screens.
int ScreenOf(const Rect& r, const std::vector<Rect>& screens);

// A window of size w x h opened for the first time next to anchor (the
// main window's frame): just below it, left edges aligned, when that fits
// on the anchor's screen; else just right of it (top edges aligned, moved
// up as little as keeps it on the screen) when it fits beside it; else
// below, moved up and left as little as keeps it on that screen.
Rect PlaceBeside(const Rect& anchor, int w, int h, const std::vector<Rect>& screens);

// Like PlaceBeside, but the window also overlaps none of the frames in
// taken (our other windows): PlaceBeside's answer when it overlaps none,
// else the first of below, right of, left of and above the anchor and then
// each taken frame that fits on the anchor's screen and overlaps nothing;
// when none does, the one of those (kept on the screen) that covers the
// others least and not the anchor.
Rect PlaceApart(const Rect& anchor, int w, int h, const std::vector<Rect>& taken,
                const std::vector<Rect>& screens);

// True when the title strip of frame (its top kGrabHeight rows) lies under
// one of the frames in over.
bool TitleCovered(const Rect& frame, const std::vector<Rect>& over);

// Docking: a frame touches another when an edge of one lies on the
// opposite edge of the other (within 1 px) and they share some of that side.
bool Docked(const Rect& window, const Rect& to);
// Within kSnapDistance of an edge of another frame (on its outer side,
// sharing some of that side) or of a screen edge (inside), the frame moves
// onto it, separately along x and y; unchanged otherwise.
inline constexpr int kSnapDistance = 10;
Rect Snap(const Rect& window, const std::vector<Rect>& others, const std::vector<Rect>& screens);

// A remembered window: kept where it is when its title strip (the top
// kGrabHeight rows, at least kGrabWidth columns of them) shows on some
// screen; otherwise moved onto the screen nearest to it, as little as
// puts it wholly there (its top-left corner first when it is larger).
inline constexpr int kGrabHeight = 24;
inline constexpr int kGrabWidth = 48;
Rect BringOntoScreens(const Rect& stored, const std::vector<Rect>& screens);

// The available areas of the desktop's screens (without panels).
std::vector<Rect> AvailableScreens();
// The window's frame as a rectangle, and moving its frame to a point.
Rect FrameOf(const QWidget& window);
// Moves the window so that BringOntoScreens holds for its frame.
void KeepOnScreens(QWidget& window);

// Room for a window manager's frame around a window not yet shown.
inline constexpr int kFrameAllowanceW = 8;
inline constexpr int kFrameAllowanceH = 32;
// The frames of the program's other top-level windows that are shown or
// have been placed (PlaceFirstTime, RestoreFrame); an unshown one with room
// for its frame.
std::vector<Rect> OtherWindowFrames(const QWidget& window);
// The window the others open beside (the main window marks itself).
void MarkAnchor(QWidget& window);
// Counts the window among OtherWindowFrames before it is shown.
void MarkPlaced(QWidget& window);
const QWidget* Anchor();
// A window's first opening: its frame next to anchor's and apart from the
// program's other windows, on a screen.
void PlaceFirstTime(QWidget& window, const QWidget& anchor);
// A remembered frame position restored as the frame's: the window's size is
// settled first (a later resize before the first showing would make Qt take
// the point as the client area's). A place off every screen is brought on
// one; one whose title strip another of our windows covers is moved apart
// beside anchor (when given).
void RestoreFrame(QWidget& window, int frameX, int frameY, const QWidget* anchor = nullptr);
// Docks the program's windows to main: while main moves, the windows
// touching its frame (and those touching them) move with it, and so do
// hidden windows that were docked when they were hidden; when main takes a
// new size, those docked beyond its right or bottom edge keep to it; a
// window the window manager moves to within kSnapDistance of another of
// ours or of a screen edge snaps onto it. Owned by main.
void AttachDocking(QWidget& main);
// The docked arrangement as the settings keep it: the offset of the
// window's frame from the anchor's frame while it is docked to it
// (directly or through other docked windows); none when it is not, or
// when there is no anchor.
std::optional<QPoint> DockOffset(const QWidget& window);
// A docked window's remembered place: its frame at the anchor's frame
// plus offset, and docked while hidden. False (nothing done) when
// BringOntoScreens would move that frame; the caller then places it as
// any other.
bool RestoreDocked(QWidget& window, const QWidget& anchor, QPoint offset);
// The size the window will show at: a fixed-size layout is settled now.
void SettleSize(QWidget& window);
// A top-level window of the program (not a menu, tooltip or tray window).
bool OurWindow(const QWidget* w);

// The point to store: the frame's top-left corner.
int FrameX(const QWidget& window);
int FrameY(const QWidget& window);

}  // namespace quorvex::platform
