// The program's own pictures for its secondary windows and their tool
// buttons, drawn at run time in the colours of a palette (the skin's, see
// mainwindow/skin_palette.h), so they match the skin in use and read on it.
#pragma once

#include <QIcon>
#include <QPalette>

namespace quorvex::platform {

enum class IconGlyph {
    Playlist,
    Lyrics,
    Equalizer,
    Tags,
    Options,
    Converter,
    Jump,
    About,  // windows
    ListA,
    ListB,
    ListC,
    Cd,
    Folder,  // the playlist's views
};

// A window's icon (16 to 48 pixels) in the application icon's shape: a
// rounded square shaded from the palette's highlight colour, the glyph in
// its highlighted-text colour.
QIcon WindowIcon(IconGlyph glyph, const QPalette& palette);

// A tool button's picture (size pixels square): the glyph in the palette's
// button-text colour, filled with its highlight colour where it has a fill.
QPixmap ToolPicture(IconGlyph glyph, const QPalette& palette, int size = 24);
QIcon ToolIcon(IconGlyph glyph, const QPalette& palette);

}  // namespace quorvex::platform
