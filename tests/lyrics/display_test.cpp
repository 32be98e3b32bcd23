// The display rules: the rows, colours and boldness a tick draws, the colour
// schemes, the window's sizes, and the painter's overlay and fitting.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cstring>

#include "lyrics/lyrics_display.h"
#include "platform/canvas.h"

namespace quorvex::lyrics {
namespace {

constexpr QRgb kText = 0xffc0c0c0, kHigh = 0xffff80ff;

LyricsLines Record() {
    LyricsLines r{};
    const char* texts[8] = {"after2", "after1", "", "", "sun", "sung line", "before1", "before2"};
    for (int k = 0; k < 8; ++k) std::strcpy(r.line[k], texts[k]);
    return r;
}

struct Row {
    int field, top, height;
    QRgb colour;
    bool bold;
    bool operator==(const Row& o) const {
        return field == o.field && top == o.top && height == o.height && colour == o.colour &&
               bold == o.bold;
    }
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{field " << r.field << " top " << r.top << " h " << r.height << " colour "
              << std::hex << r.colour << std::dec << (r.bold ? " bold}" : "}");
}

std::vector<Row> Rows(const std::vector<TextItem>& items) {
    std::vector<Row> rows;
    for (const TextItem& i : items) {
        EXPECT_EQ(i.rect.left(), 0);
        EXPECT_EQ(i.rect.width(), 300);
        rows.push_back({i.field, i.rect.top(), i.rect.height(), i.colour, i.bold});
    }
    return rows;
}

TEST(WindowDrawList, RowsForEachLineCount) {
    const LyricsLines r = Record();
    const QSize size(300, 150);
    struct Case {
        int lines;
        bool karaokeOff;
        std::vector<Row> rows;
    } cases[] = {
        // Each row ends a pixel above the next one's top: h·(row + 1) − 1.
        {5,
         false,
         {{7, 0, 29, kText, false},
          {6, 30, 29, kText, false},
          {5, 60, 29, kText, true},
          {1, 90, 29, kText, false},
          {0, 120, 29, kText, false},
          {4, 60, 29, kHigh, true}}},
        {5,
         true,
         {{7, 0, 29, kText, false},
          {6, 30, 29, kText, false},
          {5, 60, 29, kHigh, true},
          {1, 90, 29, kText, false},
          {0, 120, 29, kText, false}}},
        {3,
         false,
         {{6, 0, 49, kText, false},
          {5, 50, 49, kText, true},
          {1, 100, 49, kText, false},
          {4, 50, 49, kHigh, true}}},
        {3, true, {{6, 0, 49, kText, false}, {5, 50, 49, kHigh, true}, {1, 100, 49, kText, false}}},
        {1, false, {{5, 0, 149, kText, true}, {4, 0, 149, kHigh, true}}},
        {1, true, {{5, 0, 149, kHigh, true}}},
        // Box mode while the window is in use: one line.
        {0, false, {{5, 0, 149, kText, true}, {4, 0, 149, kHigh, true}}},
    };
    for (const Case& c : cases) {
        const auto items = WindowDrawList(r, c.lines, c.karaokeOff, kText, kHigh, size);
        EXPECT_EQ(Rows(items), c.rows) << c.lines << (c.karaokeOff ? " karaoke off" : "");
        for (const TextItem& i : items) {
            EXPECT_EQ(i.text, QString::fromUtf8(r.line[i.field]));
            EXPECT_TRUE(i.wordBreak);
            EXPECT_EQ(i.overlay, i.field == 4);
        }
    }
}

TEST(PanelDrawList, SungPartInTheSecondColour) {
    const LyricsLines r = Record();
    const QRgb first = 0xff323c50, second = 0xffc84628;
    auto on = PanelDrawList(r, false, first, second, QSize(340, 52));
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].field, 5);
    EXPECT_EQ(on[0].colour, first);
    EXPECT_EQ(on[1].field, 4);
    EXPECT_EQ(on[1].colour, second);
    for (const TextItem& i : on) {
        EXPECT_EQ(i.rect, QRect(0, 0, 340, 52));
        EXPECT_FALSE(i.bold);
        EXPECT_FALSE(i.wordBreak);
    }
    auto off = PanelDrawList(r, true, first, second, QSize(340, 52));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].colour, second);
}

TEST(LineText, FieldsUpToTheirNulOrFull) {
    LyricsLines r{};
    std::memset(r.line[3], 'x', sizeof r.line[3]);  // full: no terminator
    std::strcpy(r.line[4], "歌詞");
    EXPECT_EQ(LineText(r, 3), QString(128, 'x'));
    EXPECT_EQ(LineText(r, 4), "歌詞");
    EXPECT_EQ(LineText(r, 8), "");
}

TEST(ColorSchemes, StepCyclesAndRecoversFromBadNumbers) {
    EXPECT_EQ(NextColorScheme(7), 0);
    EXPECT_EQ(NextColorScheme(0), 1);
    EXPECT_EQ(NextColorScheme(-1), 0);  // the settings reader's "stored 0 minus 1"
    EXPECT_EQ(NextColorScheme(11), 0);
    EXPECT_EQ(NextColorScheme(INT32_MAX), 0);
    EXPECT_EQ(NextColorScheme(INT32_MIN), 0);
    EXPECT_EQ(ColorSchemes()[0].background, qRgb(0, 0, 0));
    EXPECT_EQ(ColorSchemes()[7].highlight, qRgb(0, 96, 255));
    EXPECT_EQ(ColorNumber(qRgb(1, 2, 3)), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(ColorFromNumber(ColorNumber(qRgb(255, 128, 7))), qRgb(255, 128, 7));
}

TEST(WindowSizes, MinimumFontAndRescaling) {
    EXPECT_EQ(MinimumHeightTwips(5), 1905);
    EXPECT_EQ(MinimumHeightTwips(1), 705);
    // s = (h div lines) div 2; size = s - round(s / 3.2), ties to even.
    EXPECT_EQ(FontPointSize(173, 5), 12);  // s 17
    EXPECT_EQ(FontPointSize(160, 1), 55);  // s 80: 80 - 25
    EXPECT_EQ(FontPointSize(16, 1), 6);    // s 8: 8 - round(2.5) = 8 - 2
    EXPECT_EQ(FontPointSize(0, 5), 1);
    EXPECT_EQ(RescaledHeightTwips(1905, 5, 3), 1305);
    EXPECT_EQ(RescaledHeightTwips(1305, 3, 5), 1905);
    EXPECT_EQ(RescaledHeightTwips(3000, 5, 1), (3000 - 405) / 5 + 405);
    // Box mode on either side keeps the height: no divisor, no guess.
    EXPECT_EQ(RescaledHeightTwips(3000, 0, 5), std::nullopt);
    EXPECT_EQ(RescaledHeightTwips(3000, 5, 0), std::nullopt);
    EXPECT_EQ(WindowLineCount(0), 1);
    EXPECT_EQ(WindowLineCount(2), 5);
    EXPECT_EQ(WindowLineCount(-7), 5);
}

class Painting : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "lyrics-display-test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QGuiApplication(argc, argv);
        platform::EnsureJapaneseFontSubstitutes();
    }
    static QImage Blank(QSize s) {
        QImage img(s, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        return img;
    }
    // Pixels of exactly this colour inside r.
    static int Count(const QImage& img, QRgb colour, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == colour;
        return n;
    }
    static QRect Ink(const QImage& img) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(0, 0, 0)) r |= QRect(x, y, 1, 1);
        return r;
    }
    LyricsPainter painter;
    QFont font{QStringLiteral("ＭＳ Ｐゴシック")};
};

TEST_F(Painting, SungPartLiesOnTheLineFromItsStart) {
    font.setPixelSize(24);
    LyricsLines r{};
    std::strcpy(r.line[5], "夜明けの窓に");
    std::strcpy(r.line[4], "夜明け");
    QImage img = Blank(QSize(300, 40));
    painter.Paint(img, font, PanelDrawList(r, false, kText, kHigh, img.size()));
    const QRect ink = Ink(img);
    ASSERT_FALSE(ink.isEmpty());
    // Half the characters are sung: the highlight stays left of the middle
    // of the inked line, the rest of the line is in the text colour.
    const int middle = ink.left() + ink.width() / 2;
    EXPECT_GT(Count(img, kHigh, QRect(0, 0, middle, 40)), 20);
    EXPECT_EQ(Count(img, kHigh, QRect(middle + 2, 0, 300 - middle - 2, 40)), 0);
    EXPECT_GT(Count(img, kText, QRect(middle + 2, 0, 300 - middle - 2, 40)), 20);
    EXPECT_EQ(Count(img, kText, QRect(0, 0, ink.left() + ink.width() / 3, 40)), 0);
}

TEST_F(Painting, WrappedLineShrinksToFitItsRow) {
    font.setPixelSize(40);
    LyricsLines r{};
    std::strcpy(r.line[5], "ここから始まる ぼくらのうた");
    std::strcpy(r.line[7], "夜明けの窓に ひかりがひとつ");
    QImage img = Blank(QSize(200, 150));
    const auto items = WindowDrawList(r, 3, false, kText, kHigh, img.size());
    painter.Paint(img, font, items);
    for (const TextItem& i : items) {
        if (i.text.isEmpty() || i.overlay) continue;
        EXPECT_LT(painter.FittedPixelSize(i, font), 40) << i.field;
    }
    // Row 1 (the current line) holds its ink; nothing spills into row 2.
    EXPECT_GT(Count(img, kText, QRect(0, 50, 200, 50)), 20);
    EXPECT_EQ(Ink(img.copy(0, 100, 200, 50)), QRect());
    // A line that fits keeps the size it was given.
    std::strcpy(r.line[5], "短い");
    const auto fits = WindowDrawList(r, 3, false, kText, kHigh, img.size());
    EXPECT_EQ(painter.FittedPixelSize(fits[1], font), 40);
}

TEST_F(Painting, JapaneseRowsAreWholeInEveryLayout) {
    // The substituted face has the glyphs.
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'夜')) << QFontInfo(font).family().toStdString();
    const char* lines[] = {"夜明けの窓に ひかりがひとつ", "しずかな街を 音がめぐる",
                           "Light on the window, one small song", "ここから始まる ぼくらのうた",
                           "風のリズムに こころをのせて"};
    LyricsLines r{};
    const int fields[] = {7, 6, 5, 1, 0};
    for (int n = 0; n < 5; ++n) std::strcpy(r.line[fields[n]], lines[n]);
    const QSize inner(292, 173);  // the default window
    for (int count : {1, 3, 5}) {
        QFont f = font;
        f.setPointSize(FontPointSize(inner.height(), count));
        QImage img = Blank(inner);
        const auto items = WindowDrawList(r, count, true, kText, kHigh, inner);
        painter.Paint(img, f, items);
        for (const TextItem& i : items) {
            EXPECT_FALSE(Ink(img.copy(i.rect)).isEmpty()) << count << " lines, field " << i.field;
            // The whole text at the size it is drawn in, in a box with room
            // to spare, stays inside the row: nothing was cut off.
            QFont drawn = f;
            drawn.setPixelSize(painter.FittedPixelSize(i, f));
            TextItem roomy = i;
            roomy.rect = QRect(0, 0, i.rect.width(), 1000);
            QImage tall = Blank(QSize(i.rect.width(), 1000));
            LyricsPainter().Paint(tall, drawn, {roomy});
            const QRect ink = Ink(tall);
            EXPECT_LT(ink.bottom(), i.rect.height()) << count << " lines, field " << i.field;
            EXPECT_LT(ink.right(), i.rect.width()) << count << " lines, field " << i.field;
        }
    }
}

}  // namespace
}  // namespace quorvex::lyrics
