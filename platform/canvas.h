// A small drawing surface with the GDI subset the program draws with, on a
// QImage (Format_RGB32), with fixed pixel rules so that frames are exact:
//  - LineTo draws from the current point up to, not including, the end
//    point. The minor coordinate of each pixel is the ideal line's value
//    rounded to nearest; an exact tie goes toward the start point.
//  - Ellipse outlines the ellipse inscribed in (left, top, right, bottom),
//    right and bottom exclusive; the box is normalised; an empty box draws
//    nothing; the interior is never filled.
//  - BitBlt/StretchBlt copy with SRCCOPY or OR the source onto the
//    picture with SRCPAINT. Source pixels outside the source image read as
//    black. StretchBlt samples the nearest source pixel (the one under each
//    destination pixel's centre); extents of opposite signs mirror; a zero
//    or negative BitBlt extent copies nothing.
//  - Everything is clipped at the picture's edges; coordinates far outside
//    cost no more than coordinates inside.
//  - TextOutA draws unantialiased text in the current font and foreground
//    colour with a transparent background; (x, y) is the text cell's top
//    left corner. The picture is 96 dpi, so point sizes give the same
//    pixels on every screen.
// Single-threaded: use it on the UI thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace quorvex::platform {

enum class RasterOp : uint32_t {
    kSrcCopy = 0xCC0020,   // SRCCOPY
    kSrcPaint = 0xEE0086,  // SRCPAINT: source ORed onto the destination
};

// An opaque colour from components; each is clamped to 0..255.
QRgb Rgb(int64_t red, int64_t green, int64_t blue);

class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const QImage& Image() const { return image_; }
    // The pixel at (x, y); black outside the picture.
    QRgb Pixel(int x, int y) const;

    void SetForeColor(QRgb color) { fore_ = color | 0xff000000u; }
    QRgb ForeColor() const { return fore_; }
    void SetBackColor(QRgb color) { back_ = color | 0xff000000u; }
    QRgb BackColor() const { return back_; }
    void SetFont(const QFont& font) { font_ = font; }
    QFont Font() const { return font_ ? *font_ : QFont(); }

    // Fills the picture with the background colour.
    void Clear();
    void MoveToEx(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int left, int top, int right, int bottom);
    void SetPixelV(int x, int y, QRgb color);
    void BitBlt(int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
                RasterOp op);
    // Copies from this picture itself (overlapping rectangles are safe).
    void BitBltSelf(int dx, int dy, int width, int height, int sx, int sy, RasterOp op);
    void StretchBlt(int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw,
                    int sh, RasterOp op);
    void TextOutA(int x, int y, const QString& text);
    // Makes the finished frame visible: runs the refresh hook (a widget's
    // update) and counts the call.
    void Refresh();

    // Run by Refresh (nullptr: nothing).
    void SetRefreshHook(std::function<void()> hook) {
        refresh_hook_ = hook ? std::move(hook) : [] {};
    }
    int RefreshCount() const { return refresh_count_; }

  private:
    void Plot(int64_t x, int64_t y, QRgb color);
    void CopyRect(int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
                  RasterOp op);

    QImage image_;
    int width_;   // the image's, fixed
    int height_;
    QRgb fore_ = 0xff000000u;
    QRgb back_ = 0xff000000u;
    std::optional<QFont> font_;  // no QFont before the first SetFont (or a GUI app)
    int cur_x_ = 0;
    int cur_y_ = 0;
    int refresh_count_ = 0;
    std::function<void()> refresh_hook_ = [] {};
};

// The Windows face names the program's pictures ask for, substituted by an
// installed Japanese font when the application has not done so already.
void EnsureJapaneseFontSubstitutes();

}  // namespace quorvex::platform
