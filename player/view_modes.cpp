#include "player/view_modes.h"

#include <climits>

namespace quorvex::player {

int VariantCount(int group) {
    static const int kCounts[6] = {7, 6, 5, 5, 3, 4};
    return group >= 0 && group <= 5 ? kCounts[group] : 0;
}

int NextGroupViewType(int viewType) {
    const int next = (viewType / 10 + 1) * 10;
    return next >= 60 || next < 0 ? 0 : next;  // past group 5 (or invalid): back to 0
}

int NextVariantViewType(int viewType) {
    if (viewType == INT_MAX) return viewType;
    const int group = viewType / 10;
    const int count = VariantCount(group);
    if (count > 0 && viewType >= 0 && viewType % 10 + 1 >= count) return group * 10;
    return viewType + 1;
}

int RotateViewType(int viewType) {
    if (viewType < 0 || viewType == INT_MAX) return 0;
    const int next = viewType + 1;
    const int group = next / 10;
    if (group > 5) return 0;
    if (next % 10 >= VariantCount(group)) return group == 5 ? 0 : (group + 1) * 10;
    return next;
}

int Timer2IntervalMs(int speed) {
    switch (speed) {
        case 1:
            return 60;
        case 2:
            return 50;
        case 3:
            return 40;
        default:
            return 80;
    }
}

}  // namespace quorvex::player
