// The main window's input rules as plain functions and a small latch:
// control-panel gestures, visualization mode stepping and the Alt+arrow
// hot keys. The window calls these from its event handlers.
#pragma once

#include <cstdint>

namespace quorvex::mainwindow {

enum class PanelGesture { Click, DragRight, DragLeft, DragUp, DragDown };

// Release at (x, y) after a press at (downX, downY): both distances 0 is a
// click; a drag is horizontal when |dy| < |dx|, vertical otherwise (equal
// distances count as vertical). Right means x >= downX, up means y < downY.
PanelGesture ClassifyPanelGesture(int32_t downX, int32_t downY, int32_t x, int32_t y);

// ViewType after a left click on the visualization: the next group,
// variant 0, after group 5 group 0.
int16_t NextViewGroup(int16_t viewType);
// ViewType after a right click: the next variant, wrapping to variant 0 of
// the same group after its last one.
int16_t NextViewVariant(int16_t viewType);
// Number of variants in a group (0..5); 0 for other groups.
int ViewVariants(int group);

enum class HotKey { None, Play, Stop, Previous, Next };

// Alt+Up/Down/Left/Right, each firing once per press: the latch is set
// when a key fires and cleared by any key release.
class KeyLatchRule {
  public:
    // key is the arrow (37 left, 38 up, 39 right, 40 down); shift the
    // shift state (1 Shift, 2 Ctrl, 4 Alt).
    HotKey KeyDown(int key, int shift);
    void KeyUp() { KeyLatch = false; }
    bool KeyLatch = false;
};

}  // namespace quorvex::mainwindow
