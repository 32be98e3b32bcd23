// The rules of the lyrics display, without widgets: the eight colour
// schemes, the window's line count, minimum height, font size and height
// rescaling, the lines record's texts, and the draw list one tick paints
// (the window's rows or the skin panel's line) with the painter that puts
// it into an image.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vbmp3.h"

namespace quorvex::lyrics {

struct ColorScheme {
    QRgb background, text, highlight;
};
// Schemes 0 to 7.
const std::array<ColorScheme, 8>& ColorSchemes();
// The scheme after `current`: one up, 7 followed by 0; a number outside
// 0..7 (a hand-edited settings file) is followed by 0.
int32_t NextColorScheme(int32_t current);

// Colour numbers as LyricsColor holds them: red + 256 green + 65536 blue.
int32_t ColorNumber(QRgb colour);
QRgb ColorFromNumber(int32_t number);

// The lines the window shows for LyricsLine: 1, 3 and 5 as they are; 0
// (box mode, the skin panel's setting) shows one line while the window is
// in use; any other number (only a hand-edited settings file holds one)
// shows the default 5.
int WindowLineCount(int32_t lyricsLine);
// The frame around the window's inner area, in twips: the stored height
// and the minimum height count it, the rows do not.
inline constexpr int32_t kFrameHeightTwips = 405;
inline constexpr int32_t kFrameWidthTwips = 120;
// The smallest window height for `lines` rows: 300 twips (20 pixels) a row
// plus the frame.
int32_t MinimumHeightTwips(int lines);
// Font size in points for rows of innerHeightPx / lines pixels:
// s = (inner height div lines) div 2, size = s - round(s / 3.2), ties to
// even; at least 1.
int FontPointSize(int innerHeightPx, int lines);
// The window height after the line count changes from `previous` to
// `next`, each row keeping its height: ((height - 405) div previous) *
// next + 405. None (the height stays) unless both counts are 1, 3 or 5.
std::optional<int32_t> RescaledHeightTwips(int32_t height, int32_t previous, int32_t next);

// Text field k (0..7) of the lines record: UTF-8 up to its first NUL.
QString LineText(const LyricsLines& lines, int field);

// The eight lines of a moment whole (the record's fields hold 128 bytes).
using LyricsTexts = std::array<QString, 8>;
LyricsTexts TextsOf(const LyricsLines& lines);
// The texts of vbmp3_getLyricsText's buffer: eight NUL-ended UTF-8 lines.
LyricsTexts TextsOfBuffer(const char* buffer, std::size_t size);

// One DrawTextA of a tick.
struct TextItem {
    int field = 0;  // the record field drawn
    QRect rect;     // pixels; clipped to it
    QString text;
    QRgb colour = 0;
    bool bold = false;
    bool wordBreak = false;  // DT_WORDBREAK (the window) or one line (the panel)
    // The sung part of the line drawn before it, from the same start.
    bool overlay = false;
};

// The window's rows for LyricsLine `lineCount` (1, 3 or 5) in a picture of
// `size` pixels: fields 7, 6, 5, 1, 0 top to bottom as the count shows
// them, the current line (field 5) bold, and unless karaoke is off its sung
// part (field 4) over it in the highlight colour; karaoke off draws the
// current line itself in the highlight colour.
std::vector<TextItem> WindowDrawList(const LyricsTexts& lines, int lineCount, bool karaokeOff,
                                     QRgb text, QRgb highlight, QSize size);
std::vector<TextItem> WindowDrawList(const LyricsLines& lines, int lineCount, bool karaokeOff,
                                     QRgb text, QRgb highlight, QSize size);
// The skin panel: field 5 on one line over the whole panel in the first
// colour with its sung part over it in the second; karaoke off draws the
// line in the second colour.
std::vector<TextItem> PanelDrawList(const LyricsTexts& lines, bool karaokeOff, QRgb first,
                                    QRgb second, QSize size);
std::vector<TextItem> PanelDrawList(const LyricsLines& lines, bool karaokeOff, QRgb first,
                                    QRgb second, QSize size);

// Paints draw lists into an image (already cleared by the caller). A row
// whose text does not fit its rectangle in the given font is drawn in a
// smaller size that fits (down to 6 pixels), so no glyph is cut; an overlay
// that is the start of the line before it colours that line's glyphs, so
// the sung part lies exactly over the line however it wraps. Keeps the
// layouts of the last texts, so an unchanged line costs no new layout.
class LyricsPainter {
  public:
    LyricsPainter();
    ~LyricsPainter();
    LyricsPainter(const LyricsPainter&) = delete;
    LyricsPainter& operator=(const LyricsPainter&) = delete;

    void Paint(QImage& image, const QFont& font, const std::vector<TextItem>& items);
    // The pixel size a text is drawn in (for tests and the bench).
    int FittedPixelSize(const TextItem& item, const QFont& font);

  private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace quorvex::lyrics
