// ViewType arithmetic for the callers of the display: the mouse steps on
// Picture1, the monitor's automatic rotation and the Timer2 interval.
#pragma once

namespace quorvex::player {

// Variants of a group (7, 6, 5, 5, 3, 4 for groups 0-5); 0 for others.
int VariantCount(int group);
// Left button: next group, variant 0; past group 5 it returns to 0.
int NextGroupViewType(int viewType);
// Right button: next variant, back to variant 0 after the group's last.
// A ViewType outside the 30 modes just counts up.
int NextVariantViewType(int viewType);
// Automatic rotation: the next of the 30 modes in order, 53 wrapping to 0.
// A ViewType that leaves the six groups (or is negative) goes to 0.
int RotateViewType(int viewType);
// Entering mode 15 (the scrolling history) clears the picture.
inline bool ClearsPictureOnEntry(int viewType) { return viewType == 15; }
// HScroll5 value 0..3 -> 80, 60, 50, 40 ms; anything else 80 ms.
int Timer2IntervalMs(int speed);

}  // namespace quorvex::player
