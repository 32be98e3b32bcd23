#include "mainwindow/input_rules.h"

#include <cstdlib>

#include "player/view_modes.h"

namespace quorvex::mainwindow {

PanelGesture ClassifyPanelGesture(int32_t downX, int32_t downY, int32_t x, int32_t y) {
    const int64_t dx = static_cast<int64_t>(downX) - x;
    const int64_t dy = static_cast<int64_t>(downY) - y;
    if (dx == 0 && dy == 0) return PanelGesture::Click;
    if (std::llabs(dy) < std::llabs(dx))
        return x >= downX ? PanelGesture::DragRight : PanelGesture::DragLeft;
    return y < downY ? PanelGesture::DragUp : PanelGesture::DragDown;
}

int ViewVariants(int group) { return player::VariantCount(group); }

int16_t NextViewGroup(int16_t viewType) {
    return static_cast<int16_t>(player::NextGroupViewType(viewType));
}

int16_t NextViewVariant(int16_t viewType) {
    return static_cast<int16_t>(player::NextVariantViewType(viewType));
}

HotKey KeyLatchRule::KeyDown(int key, int shift) {
    if (shift != 4 || KeyLatch) return HotKey::None;
    HotKey k = HotKey::None;
    switch (key) {
        case 38:
            k = HotKey::Play;
            break;
        case 40:
            k = HotKey::Stop;
            break;
        case 37:
            k = HotKey::Previous;
            break;
        case 39:
            k = HotKey::Next;
            break;
        default:
            return HotKey::None;
    }
    KeyLatch = true;
    return k;
}

}  // namespace quorvex::mainwindow
