#include "lyrics/lyrics_display.h"

#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace quorvex::lyrics {

namespace {

constexpr QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// Rows of the window: record field of each draw step i = 0..5.
constexpr int kFieldOfStep[6] = {7, 6, 5, 1, 0, 4};

bool ShownStep(int step, int lineCount) {
    switch (lineCount) {
        case 1:
            return step == 2 || step == 5;
        case 3:
            return step == 1 || step == 2 || step == 3 || step == 5;
        default:
            return true;
    }
}

constexpr int kMinPixelSize = 6;

int PixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    // Points at the pictures' 96 dpi.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    return std::max(1, static_cast<int>(std::lround(pt * 96.0 / 72.0)));
}

}  // namespace

const std::array<ColorScheme, 8>& ColorSchemes() {
    static const std::array<ColorScheme, 8> kSchemes{{
        {Rgb(0, 0, 0), Rgb(192, 192, 192), Rgb(255, 128, 255)},
        {Rgb(32, 0, 0), Rgb(208, 192, 192), Rgb(255, 160, 128)},
        {Rgb(128, 128, 192), Rgb(0, 0, 64), Rgb(240, 240, 255)},
        {Rgb(255, 192, 144), Rgb(32, 0, 0), Rgb(0, 128, 48)},
        {Rgb(64, 128, 128), Rgb(0, 0, 32), Rgb(255, 255, 0)},
        {Rgb(255, 160, 255), Rgb(64, 0, 64), Rgb(0, 0, 255)},
        {Rgb(192, 192, 192), Rgb(96, 16, 16), Rgb(0, 128, 0)},
        {Rgb(255, 255, 255), Rgb(0, 0, 64), Rgb(0, 96, 255)},
    }};
    return kSchemes;
}

int32_t NextColorScheme(int32_t current) {
    const int64_t next = int64_t{current} + 1;
    return next >= 0 && next <= 7 ? static_cast<int32_t>(next) : 0;
}

int32_t ColorNumber(QRgb c) { return qRed(c) | qGreen(c) << 8 | qBlue(c) << 16; }
QRgb ColorFromNumber(int32_t n) { return qRgb(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff); }

int WindowLineCount(int32_t lyricsLine) {
    if (lyricsLine == 1 || lyricsLine == 3 || lyricsLine == 5) return lyricsLine;
    return lyricsLine == 0 ? 1 : 5;
}

int32_t MinimumHeightTwips(int lines) { return lines * 300 + kFrameHeightTwips; }

int FontPointSize(int innerHeightPx, int lines) {
    if (lines <= 0) lines = 1;
    const int s = std::max(0, innerHeightPx) / lines / 2;
    const int size = s - static_cast<int>(std::nearbyint(s / 3.2));  // ties to even
    return std::max(1, size);
}

std::optional<int32_t> RescaledHeightTwips(int32_t height, int32_t previous, int32_t next) {
    auto valid = [](int32_t n) { return n == 1 || n == 3 || n == 5; };
    if (!valid(previous) || !valid(next)) return std::nullopt;
    const int64_t h = (int64_t{height} - kFrameHeightTwips) / previous * next + kFrameHeightTwips;
    return static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
}

QString LineText(const LyricsLines& lines, int field) {
    if (field < 0 || field > 7) return {};
    const char* text = lines.line[field];
    const void* nul = std::memchr(text, '\0', sizeof lines.line[field]);
    const qsizetype n = nul ? static_cast<const char*>(nul) - text : qsizetype(sizeof lines.line[field]);
    return QString::fromUtf8(text, n);
}

LyricsTexts TextsOf(const LyricsLines& lines) {
    LyricsTexts texts;
    for (int k = 0; k < 8; ++k) texts[static_cast<size_t>(k)] = LineText(lines, k);
    return texts;
}

LyricsTexts TextsOfBuffer(const char* buffer, std::size_t size) {
    LyricsTexts texts;
    std::size_t at = 0;
    for (QString& t : texts) {
        if (buffer == nullptr || at >= size) break;
        const void* nul = std::memchr(buffer + at, '\0', size - at);
        const std::size_t n =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - (buffer + at))
                : size - at;
        t = QString::fromUtf8(buffer + at, static_cast<qsizetype>(n));
        at += n + 1;
    }
    return texts;
}

std::vector<TextItem> WindowDrawList(const LyricsLines& lines, int lineCount, bool karaokeOff,
                                     QRgb text, QRgb highlight, QSize size) {
    return WindowDrawList(TextsOf(lines), lineCount, karaokeOff, text, highlight, size);
}

std::vector<TextItem> PanelDrawList(const LyricsLines& lines, bool karaokeOff, QRgb first,
                                    QRgb second, QSize size) {
    return PanelDrawList(TextsOf(lines), karaokeOff, first, second, size);
}

std::vector<TextItem> WindowDrawList(const LyricsTexts& lines, int lineCount, bool karaokeOff,
                                     QRgb text, QRgb highlight, QSize size) {
    lineCount = WindowLineCount(lineCount);
    const int w = size.width();
    const int h = size.height() / lineCount;
    std::vector<TextItem> items;
    int row = 0;
    for (int i = 0; i <= 5; ++i) {
        if (!ShownStep(i, lineCount) || (i == 5 && karaokeOff)) continue;
        TextItem item;
        item.field = kFieldOfStep[i];
        item.text = lines[static_cast<size_t>(item.field)];
        const int r = i == 5 ? lineCount / 2 : row;
        // Rows end one pixel above the next row's top (bottom h·(r + 1) − 1,
        // exclusive).
        item.rect = QRect(0, h * r, w, std::max(0, h - 1));
        item.colour = i == 5 || (i == 2 && karaokeOff) ? highlight : text;
        item.bold = i == 2 || i == 5;
        item.wordBreak = true;
        item.overlay = i == 5;
        items.push_back(item);
        ++row;
    }
    return items;
}

std::vector<TextItem> PanelDrawList(const LyricsTexts& lines, bool karaokeOff, QRgb first,
                                    QRgb second, QSize size) {
    std::vector<TextItem> items;
    TextItem line;
    line.field = 5;
    line.rect = QRect(QPoint(0, 0), size);
    line.text = lines[5];
    line.colour = karaokeOff ? second : first;
    items.push_back(line);
    if (!karaokeOff) {
        TextItem sung = line;
        sung.field = 4;
        sung.text = lines[4];
        sung.colour = second;
        sung.overlay = true;
        items.push_back(sung);
    }
    return items;
}

// A text laid out in its rectangle at the size that fits.
struct Layout {
    QString text;
    QString family;
    int basePixels = 0;
    bool bold = false;
    bool wordBreak = false;
    QSize box;
    int pixels = 0;
    std::unique_ptr<QTextLayout> layout;
};

struct LyricsPainter::Cache {
    std::deque<Layout> entries;  // most recent first
    static constexpr size_t kEntries = 16;

    Layout& Find(const TextItem& item, const QFont& font) {
        const int base = PixelSizeOf(font);
        const QString family = font.family();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->text == item.text && it->basePixels == base && it->bold == item.bold &&
                it->wordBreak == item.wordBreak && it->box == item.rect.size() &&
                it->family == family) {
                if (it != entries.begin()) {
                    Layout found = std::move(*it);
                    entries.erase(it);
                    entries.push_front(std::move(found));
                }
                return entries.front();
            }
        }
        Layout l;
        l.text = item.text;
        l.family = family;
        l.basePixels = base;
        l.bold = item.bold;
        l.wordBreak = item.wordBreak;
        l.box = item.rect.size();
        Fit(l, font);
        entries.push_front(std::move(l));
        if (entries.size() > kEntries) entries.pop_back();
        return entries.front();
    }

    // Lays the text out at `px` pixels; true when it fits its box.
    static bool LayOut(Layout& l, QFont font, int px) {
        font.setBold(l.bold);
        font.setPixelSize(px);
        auto layout = std::make_unique<QTextLayout>(l.text, font);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(l.wordBreak ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double y = 0;
        double widest = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (l.wordBreak) line.setLineWidth(std::max(1, l.box.width()));
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        l.pixels = px;
        l.layout = std::move(layout);
        return y <= l.box.height() + 0.01 && widest <= l.box.width() + 0.01;
    }

    // The given size when the text fits, else the largest size that does
    // (found by halving), else the smallest.
    static void Fit(Layout& l, const QFont& font) {
        const int base = std::max(kMinPixelSize, l.basePixels);
        if (LayOut(l, font, base) || base == kMinPixelSize) return;
        int lo = kMinPixelSize, hi = base - 1;  // the answer lies in lo..hi
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            Layout probe;
            probe.text = l.text;
            probe.bold = l.bold;
            probe.wordBreak = l.wordBreak;
            probe.box = l.box;
            if (LayOut(probe, font, mid)) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        LayOut(l, font, lo);
    }
};

LyricsPainter::LyricsPainter() : cache_(std::make_unique<Cache>()) {}
LyricsPainter::~LyricsPainter() = default;

int LyricsPainter::FittedPixelSize(const TextItem& item, const QFont& font) {
    return cache_->Find(item, font).pixels;
}

void LyricsPainter::Paint(QImage& image, const QFont& font, const std::vector<TextItem>& items) {
    QPainter p(&image);
    for (size_t n = 0; n < items.size(); ++n) {
        const TextItem& item = items[n];
        if (item.text.isEmpty() || item.rect.isEmpty()) continue;
        p.setPen(QColor(item.colour));
        // The line an overlay lies on: the one drawn before it in its rectangle.
        const TextItem* base = nullptr;
        for (size_t k = n; item.overlay && k-- > 0;) {
            if (items[k].rect == item.rect && !items[k].overlay) {
                base = &items[k];
                break;
            }
        }
        if (base != nullptr && base->bold == item.bold && base->wordBreak == item.wordBreak &&
            base->text.startsWith(item.text)) {
            // The sung part: the line's own glyphs up to the end of the part.
            Layout& l = cache_->Find(*base, font);
            QRegion sung;
            const int end = static_cast<int>(item.text.size());
            for (int k = 0; k < l.layout->lineCount(); ++k) {
                const QTextLine line = l.layout->lineAt(k);
                if (line.textStart() >= end) break;
                const bool whole = line.textStart() + line.textLength() <= end;
                const double x1 = whole ? item.rect.width() : line.cursorToX(end);
                const int top = static_cast<int>(std::floor(line.y()));
                const int bottom = static_cast<int>(std::ceil(line.y() + line.height()));
                sung += QRect(item.rect.left(), item.rect.top() + top,
                              static_cast<int>(std::ceil(x1)), bottom - top);
            }
            p.setClipRegion(sung.intersected(item.rect));
            l.layout->draw(&p, item.rect.topLeft());
            continue;
        }
        Layout& l = cache_->Find(item, font);
        p.setClipRect(item.rect);
        l.layout->draw(&p, item.rect.topLeft());
    }
}

}  // namespace quorvex::lyrics
