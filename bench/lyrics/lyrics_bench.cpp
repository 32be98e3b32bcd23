// Draw time of one lyrics tick: the window's 1, 3 and 5 rows at the default
// window size and the slate skin's panel, over the sample's lines with the
// sung part growing piece by piece and the lines moving on.
//   lyrics_bench [ticks per layout, default 2000]
// Prints per layout the mean, the 99th percentile and the worst
// microseconds per tick (after one pass that loads the font). A tick
// (every 100 ms at the fastest rate) should cost well under a millisecond.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lyrics/lyrics_display.h"
#include "platform/canvas.h"

namespace {

using namespace quorvex;

const char* const kLines[] = {
    "夜明けの窓に ひかりがひとつ",       "しずかな街を 音がめぐる",
    "Light on the window, one small song", "ここから始まる ぼくらのうた",
    "風のリズムに こころをのせて",       "遠くの空まで とどけたい",
    "Every morning starts with a tune",    "ひかりの中で もういちど",
};
constexpr int kLineCount = 8;

// The record at tick t: a new line every 16 ticks, its sung part one
// character longer every other tick.
LyricsLines Record(int t) {
    LyricsLines r{};
    const int cur = (t / 16) % kLineCount;
    auto put = [&r](int field, int line) {
        if (line < 0 || line >= kLineCount) return;
        std::strncpy(r.line[field], kLines[line], sizeof r.line[field] - 1);
    };
    put(7, cur - 2);
    put(6, cur - 1);
    put(5, cur);
    put(1, cur + 1);
    put(0, cur + 2);
    const QString line = QString::fromUtf8(kLines[cur]);
    const QByteArray sung = line.left(std::min<int>(line.size(), (t % 16) / 2 + 1)).toUtf8();
    std::strncpy(r.line[4], sung.constData(), sizeof r.line[4] - 1);
    return r;
}

struct Result {
    double mean, p99, worst;
};

template <typename Build>
Result Run(int ticks, QSize size, const QFont& font, Build build) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        // One pass over the lines first: the font's files and glyphs load
        // once per run of the program, not per tick.
        lyrics::LyricsPainter warm;
        for (int t = 0; t < 16 * kLineCount; ++t) warm.Paint(image, font, build(Record(t), size));
    }
    lyrics::LyricsPainter painter;
    std::vector<double> times;
    for (int t = 0; t < ticks; ++t) {
        const LyricsLines r = Record(t);
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        painter.Paint(image, font, build(r, size));
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        times.push_back(us);
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double us : times) total += us;
    return {total / ticks, times[times.size() * 99 / 100], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::EnsureJapaneseFontSubstitutes();
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const QRgb text = qRgb(192, 192, 192), high = qRgb(255, 128, 255);
    // The default window: 4500 x 3000 twips, 292 x 173 pixels inside.
    const QSize window(292, 173);
    std::printf("layout        mean us   p99 us  worst us\n");
    for (int lines : {1, 3, 5}) {
        QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPointSize(lyrics::FontPointSize(window.height(), lines));
        const Result r = Run(ticks, window, font, [&](const LyricsLines& rec, QSize s) {
            return lyrics::WindowDrawList(rec, lines, false, text, high, s);
        });
        std::printf("window %d      %7.1f  %7.1f  %8.1f\n", lines, r.mean, r.p99, r.worst);
    }
    QFont panelFont(QStringLiteral("ＭＳ Ｐゴシック"));
    panelFont.setPixelSize(13);  // the slate skin's size 10
    const Result p = Run(ticks, QSize(340, 52), panelFont, [&](const LyricsLines& rec, QSize s) {
        return lyrics::PanelDrawList(rec, false, qRgb(50, 60, 80), qRgb(200, 70, 40), s);
    });
    std::printf("panel         %7.1f  %7.1f  %8.1f\n", p.mean, p.p99, p.worst);
    return 0;
}
