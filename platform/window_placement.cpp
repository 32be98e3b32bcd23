#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quorvex::platform {

namespace {

// Moves r as little as puts it inside area; a side larger than the area
// keeps the left or top edge inside.
Rect Inside(Rect r, const Rect& area) {
    r.x = std::max(std::min(r.x, area.right() - r.w), area.x);
    r.y = std::max(std::min(r.y, area.bottom() - r.h), area.y);
    return r;
}

long long DistanceSquared(const Rect& r, const Rect& area) {
    const long long cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const long long dx = cx < area.x ? area.x - cx : (cx >= area.right() ? cx - area.right() + 1 : 0);
    const long long dy =
        cy < area.y ? area.y - cy : (cy >= area.bottom() ? cy - area.bottom() + 1 : 0);
    return dx * dx + dy * dy;
}

bool Fits(const Rect& r, const Rect& area) {
    return r.x >= area.x && r.y >= area.y && r.right() <= area.right() &&
           r.bottom() <= area.bottom();
}

Rect FromQRect(const QRect& q) { return {q.x(), q.y(), q.width(), q.height()}; }

}  // namespace

long long OverlapArea(const Rect& a, const Rect& b) {
    const long long w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const long long h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

int ScreenOf(const Rect& r, const std::vector<Rect>& screens) {
    int best = -1;
    long long bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const long long a = OverlapArea(r, screens[i]);
        if (a > bestArea) {
            bestArea = a;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) return best;
    long long bestDistance = LLONG_MAX;
    for (size_t i = 0; i < screens.size(); ++i) {
        const long long d = DistanceSquared(r, screens[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

Rect PlaceBeside(const Rect& anchor, int w, int h, const std::vector<Rect>& screens) {
    const Rect below{anchor.x, anchor.bottom(), w, h};
    const int s = ScreenOf(anchor, screens);
    if (s < 0) return below;
    const Rect& area = screens[static_cast<size_t>(s)];
    if (Fits(below, area)) return below;
    const Rect right{anchor.right(), anchor.y, w, h};
    if (right.right() <= area.right()) return Inside(right, area);
    return Inside(below, area);
}

Rect PlaceApart(const Rect& anchor, int w, int h, const std::vector<Rect>& taken,
                const std::vector<Rect>& screens) {
    const int s = ScreenOf(anchor, screens);
    if (s < 0) return {anchor.x, anchor.bottom(), w, h};
    const Rect& area = screens[static_cast<size_t>(s)];
    std::vector<Rect> all{anchor};
    all.insert(all.end(), taken.begin(), taken.end());
    auto free = [&all](const Rect& r) {
        for (const Rect& t : all)
            if (OverlapArea(r, t) > 0) return false;
        return true;
    };
    const Rect beside = PlaceBeside(anchor, w, h, screens);
    if (free(beside)) return beside;
    // The least covered place when none is free; never over the anchor.
    Rect best = beside;
    long long bestCover = -1;
    auto cover = [&all](const Rect& r) {
        long long a = 0;
        for (const Rect& t : all) a += OverlapArea(r, t);
        return a;
    };
    for (const Rect& base : all) {
        const Rect candidates[] = {{base.x, base.bottom(), w, h},
                                   {base.right(), base.y, w, h},
                                   {base.x - w, base.y, w, h},
                                   {base.x, base.y - h, w, h}};
        for (const Rect& c : candidates) {
            if (Fits(c, area) && free(c)) return c;
        }
        // Moved along the edge as little as puts it on the screen.
        for (const Rect& c : candidates) {
            const Rect in = Inside(c, area);
            if (free(in)) return in;
            const long long covered = cover(in);
            if (OverlapArea(in, anchor) == 0 && (bestCover < 0 || covered < bestCover)) {
                bestCover = covered;
                best = in;
            }
        }
    }
    return best;
}

bool Docked(const Rect& a, const Rect& b) {
    const bool rows = a.y < b.bottom() && b.y < a.bottom();
    const bool columns = a.x < b.right() && b.x < a.right();
    auto near = [](int p, int q) { return std::abs(p - q) <= 1; };
    return (rows && (near(a.right(), b.x) || near(a.x, b.right()))) ||
           (columns && (near(a.bottom(), b.y) || near(a.y, b.bottom())));
}

Rect Snap(const Rect& r, const std::vector<Rect>& others, const std::vector<Rect>& screens) {
    int bestX = kSnapDistance + 1, bestY = kSnapDistance + 1;
    int x = r.x, y = r.y;
    auto tryX = [&](int to) {
        const int d = std::abs(to - r.x);
        if (d < bestX) bestX = d, x = to;
    };
    auto tryY = [&](int to) {
        const int d = std::abs(to - r.y);
        if (d < bestY) bestY = d, y = to;
    };
    for (const Rect& o : others) {
        const bool rows = r.y < o.bottom() + kSnapDistance && o.y < r.bottom() + kSnapDistance;
        const bool columns = r.x < o.right() + kSnapDistance && o.x < r.right() + kSnapDistance;
        if (rows) {
            tryX(o.right());    // right of it
            tryX(o.x - r.w);    // left of it
        }
        if (columns) {
            tryY(o.bottom());   // below it
            tryY(o.y - r.h);    // above it
        }
        // Aligned edges once side by side.
        if (rows && (std::abs(r.x - o.right()) <= kSnapDistance || std::abs(r.right() - o.x) <= kSnapDistance))
            tryY(o.y);
        if (columns && (std::abs(r.y - o.bottom()) <= kSnapDistance || std::abs(r.bottom() - o.y) <= kSnapDistance))
            tryX(o.x);
    }
    for (const Rect& s : screens) {
        tryX(s.x);
        tryX(s.right() - r.w);
        tryY(s.y);
        tryY(s.bottom() - r.h);
    }
    return {x, y, r.w, r.h};
}

bool TitleCovered(const Rect& frame, const std::vector<Rect>& over) {
    const Rect strip{frame.x, frame.y, frame.w, std::min(frame.h, kGrabHeight)};
    for (const Rect& o : over)
        if (OverlapArea(strip, o) * 2 > static_cast<long long>(strip.w) * strip.h) return true;
    return false;
}

Rect BringOntoScreens(const Rect& stored, const std::vector<Rect>& screens) {
    if (screens.empty()) return stored;
    const Rect grab{stored.x, stored.y, stored.w, std::min(stored.h, kGrabHeight)};
    const int need = std::min(stored.w, kGrabWidth);
    for (const Rect& area : screens) {
        const long long a = OverlapArea(grab, area);
        const int columns = std::min(grab.right(), area.right()) - std::max(grab.x, area.x);
        if (a > 0 && columns >= need && stored.y >= area.y) return stored;
    }
    return Inside(stored, screens[static_cast<size_t>(ScreenOf(stored, screens))]);
}

std::vector<Rect> AvailableScreens() {
    std::vector<Rect> out;
    for (const QScreen* s : QGuiApplication::screens()) out.push_back(FromQRect(s->availableGeometry()));
    return out;
}

}  // namespace quorvex::platform
