#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace quorvex::platform {

namespace {

// Ellipses whose half-axes exceed this are skipped: their outline cannot
// matter to a picture of the sizes the program uses, and drawing them
// would cost time proportional to their size.
constexpr int64_t kMaxEllipseExtent = 1 << 15;

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int Clamp255(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); }

// Reads source pixels as RGB32, black outside the image.
class SourceReader {
  public:
    explicit SourceReader(const QImage& src) {
        const QImage* img = &src;
        if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32) {
            converted_ = src.convertToFormat(QImage::Format_RGB32);
            img = &*converted_;
        }
        bits_ = img->constBits();
        stride_ = img->bytesPerLine();
        width_ = img->width();
        height_ = img->height();
    }
    int64_t Width() const { return width_; }
    // Row y of the source; nullptr outside the image.
    const QRgb* Row(int64_t y) const {
        if (y < 0 || y >= height_) return nullptr;
        return reinterpret_cast<const QRgb*>(bits_ + y * stride_);
    }
    QRgb At(int64_t x, int64_t y) const {
        if (x < 0 || x >= width_) return 0xff000000u;
        const QRgb* row = Row(y);
        return row ? row[x] | 0xff000000u : 0xff000000u;
    }

  private:
    std::optional<QImage> converted_;
    const uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
};

}  // namespace

QRgb Rgb(int64_t red, int64_t green, int64_t blue) {
    return qRgb(Clamp255(red), Clamp255(green), Clamp255(blue));
}

Canvas::Canvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      width_(image_.width()),
      height_(image_.height()) {
    // Text sizes in points mean the same pixels on every machine: 96 dpi,
    // whatever the screen (or no screen yet) says.
    image_.setDotsPerMeterX(kDotsPerMeter96);
    image_.setDotsPerMeterY(kDotsPerMeter96);
    image_.fill(back_);
}

QRgb Canvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0xff000000u;
    return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
}

void Canvas::Plot(int64_t x, int64_t y, QRgb color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    reinterpret_cast<QRgb*>(image_.bits() + y * image_.bytesPerLine())[x] = color | 0xff000000u;
}

void Canvas::Clear() { image_.fill(back_); }

void Canvas::MoveToEx(int x, int y) {
    cur_x_ = x;
    cur_y_ = y;
}

void Canvas::LineTo(int x, int y) {
    const int64_t x0 = cur_x_, y0 = cur_y_;
    cur_x_ = x;
    cur_y_ = y;
    const int64_t dx = int64_t{x} - x0, dy = int64_t{y} - y0;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx == 0 && ady == 0) return;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // Pixel k (0 <= k < n) along the major axis; the minor offset is
    // floor((2k*minor + major - 1) / (2*major)): nearest, ties toward start.
    const bool xmajor = adx >= ady;
    const int64_t major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
    const int64_t m0 = xmajor ? x0 : y0, ms = xmajor ? sx : sy;
    const int64_t limit = xmajor ? Width() : Height();
    // Only steps whose major coordinate lies inside the picture.
    int64_t kmin, kmax;
    if (ms > 0) {
        kmin = -m0;
        kmax = limit - 1 - m0;
    } else {
        kmin = m0 - (limit - 1);
        kmax = m0;
    }
    kmin = std::max<int64_t>(kmin, 0);
    kmax = std::min<int64_t>(kmax, major - 1);
    for (int64_t k = kmin; k <= kmax; ++k) {
        const int64_t off = (2 * k * minor + major - 1) / (2 * major);
        if (xmajor) {
            Plot(x0 + sx * k, y0 + sy * off, fore_);
        } else {
            Plot(x0 + sx * off, y0 + sy * k, fore_);
        }
    }
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l <= 0 || b - t <= 0) return;
    if (r - l > 2 * kMaxEllipseExtent || b - t > 2 * kMaxEllipseExtent) return;
    if (r <= 0 || b <= 0 || l >= Width() || t >= Height()) return;
    // Midpoint ellipse in the inclusive box (x0, y0)-(x1, y1), integer form.
    int64_t x0 = l, x1 = r - 1, y0 = t, y1 = b - 1;
    int64_t a = x1 - x0, bb = y1 - y0, b1 = bb & 1;
    int64_t dx = 4 * (1 - a) * bb * bb, dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    y0 += (bb + 1) / 2;
    y1 = y0 - b1;
    const int64_t a8 = 8 * a * a, b8 = 8 * bb * bb;
    do {
        Plot(x1, y0, fore_);
        Plot(x0, y0, fore_);
        Plot(x0, y1, fore_);
        Plot(x1, y1, fore_);
        const int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            dy += a8;
            err += dy;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            dx += b8;
            err += dx;
        }
    } while (x0 <= x1);
    while (y0 - y1 <= bb) {  // the tips of very flat ellipses
        Plot(x0 - 1, y0, fore_);
        Plot(x1 + 1, y0++, fore_);
        Plot(x0 - 1, y1, fore_);
        Plot(x1 + 1, y1--, fore_);
    }
}

void Canvas::SetPixelV(int x, int y, QRgb color) { Plot(x, y, color); }

void Canvas::CopyRect(int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
                      RasterOp op) {
    if (width <= 0 || height <= 0) return;
    // Clip the destination; the source follows by the same offsets.
    const int64_t x_begin = std::max<int64_t>(dx, 0);
    const int64_t x_end = std::min<int64_t>(int64_t{dx} + width, Width());
    const int64_t y_begin = std::max<int64_t>(dy, 0);
    const int64_t y_end = std::min<int64_t>(int64_t{dy} + height, Height());
    if (x_begin >= x_end || y_begin >= y_end) return;
    // The picture's pixels first: the source may be the picture itself.
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const SourceReader reader(src);
    const int64_t ox = int64_t{sx} - dx, oy = int64_t{sy} - dy;  // source = destination + offset
    // Destination columns whose source column lies inside the source image.
    const int64_t in_begin = std::clamp<int64_t>(-ox, x_begin, x_end);
    const int64_t in_end = std::clamp<int64_t>(reader.Width() - ox, in_begin, x_end);
    const bool paint = op == RasterOp::kSrcPaint;
    if (x_end - x_begin == 1) {  // a column (the bars): no loop over each row
        const bool inside = in_begin < in_end;
        for (int64_t y = y_begin; y < y_end; ++y) {
            QRgb* pixel = reinterpret_cast<QRgb*>(bits + y * stride) + x_begin;
            const QRgb* row = inside ? reader.Row(y + oy) : nullptr;
            const QRgb s = row ? row[x_begin + ox] : 0u;
            *pixel = (paint ? *pixel | s : s) | 0xff000000u;
        }
        return;
    }
    for (int64_t y = y_begin; y < y_end; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        const QRgb* row = reader.Row(y + oy);
        const int64_t a = row ? in_begin : x_end, b = row ? in_end : x_end;
        for (int64_t x = x_begin; x < a; ++x) line[x] = (paint ? line[x] : 0u) | 0xff000000u;
        if (paint) {
            for (int64_t x = a; x < b; ++x) line[x] |= row[x + ox] | 0xff000000u;
        } else {
            for (int64_t x = a; x < b; ++x) line[x] = row[x + ox] | 0xff000000u;
        }
        for (int64_t x = b; x < x_end; ++x) line[x] = (paint ? line[x] : 0u) | 0xff000000u;
    }
}

void Canvas::BitBlt(int dx, int dy, int width, int height, const QImage& src, int sx, int sy,
                    RasterOp op) {
    CopyRect(dx, dy, width, height, src, sx, sy, op);
}

void Canvas::BitBltSelf(int dx, int dy, int width, int height, int sx, int sy, RasterOp op) {
    if (width <= 0 || height <= 0) return;
    const bool apart = int64_t{dx} + width <= sx || int64_t{sx} + width <= dx ||
                       int64_t{dy} + height <= sy || int64_t{sy} + height <= dy;
    if (apart) {
        CopyRect(dx, dy, width, height, image_, sx, sy, op);
        return;
    }
    const QImage snapshot = image_.copy();  // overlapping copies read the old picture
    CopyRect(dx, dy, width, height, snapshot, sx, sy, op);
}

void Canvas::StretchBlt(int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw,
                        int sh, RasterOp op) {
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    const SourceReader reader(src);
    // Destination pixels lie between the edges dx and dx + dw; pixel i of
    // that run (counted from the edge dx) samples the source at the edge
    // sx plus (i + 1/2) * sw / dw, rounded down.
    const int64_t adw = std::llabs(dw), adh = std::llabs(dh);
    const int64_t dxs = dw > 0 ? 1 : -1, dys = dh > 0 ? 1 : -1;
    for (int64_t j = 0; j < adh; ++j) {
        const int64_t py = dh > 0 ? dy + j : int64_t{dy} - 1 - j;
        if (py < 0 || py >= Height()) continue;
        const int64_t srow = sy + FloorDiv((2 * j + 1) * sh * dys, 2 * adh);
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(py)));
        for (int64_t i = 0; i < adw; ++i) {
            const int64_t px = dw > 0 ? dx + i : int64_t{dx} - 1 - i;
            if (px < 0 || px >= Width()) continue;
            const int64_t scol = sx + FloorDiv((2 * i + 1) * sw * dxs, 2 * adw);
            const QRgb s = reader.At(scol, srow);
            line[px] = (op == RasterOp::kSrcPaint ? (line[px] | s) : s) | 0xff000000u;
        }
    }
}

void Canvas::TextOutA(int x, int y, const QString& text) {
    if (text.isEmpty()) return;
    QFont font = Font();
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image_);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(fore_));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QFontMetrics metrics(font, &image_);
    painter.drawText(x, y + metrics.ascent(), text);
}

void Canvas::Refresh() {
    ++refresh_count_;
    refresh_hook_();
}

void EnsureJapaneseFontSubstitutes() {
    static const char* const kFaces[] = {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS PGothic",
                                         "MS Gothic"};
    for (const char* face : kFaces) {
        const QString name = QString::fromUtf8(face);
        if (QFont::substitutes(name).isEmpty()) {
            const bool proportional = name.contains(QChar(0xFF30)) || name.contains("PGothic");
            QFont::insertSubstitutions(
                name, proportional ? QStringList{"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}
                                   : QStringList{"IPAGothic", "Noto Sans Mono CJK JP"});
        }
    }
}

}  // namespace quorvex::platform
