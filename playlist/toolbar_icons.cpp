#include "playlist/toolbar_icons.h"

#include "platform/skin_icons.h"

namespace quorvex::playlist {

QIcon ToolbarIcon(int button, const QPalette& palette) {
    using platform::IconGlyph;
    static const IconGlyph kGlyphs[5] = {IconGlyph::ListA, IconGlyph::ListB, IconGlyph::ListC,
                                         IconGlyph::Cd, IconGlyph::Folder};
    return platform::ToolIcon(kGlyphs[button >= 0 && button < 5 ? button : 4], palette);
}

}  // namespace quorvex::playlist
