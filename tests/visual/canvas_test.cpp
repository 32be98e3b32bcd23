// Pixel rules of the canvas: lines, ellipses, blits, stretching, text.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>

#include "platform/canvas_widget.h"
#include "platform/random_source.h"
#include "vis_test_support.h"

namespace quorvex::platform {
namespace {

using visual::testing::Picture;

Canvas Small(int w, int h) {
    Canvas c(w, h);
    c.SetForeColor(qRgb(255, 255, 255));
    return c;
}

TEST(CanvasLine, ExcludesEndPointAndBreaksTiesTowardStart) {
    struct Case {
        int x0, y0, x1, y1;
        const char* picture;
    };
    const Case cases[] = {
        {0, 0, 4, 0, "####..\n......\n......\n"},  // horizontal, (4,0) not drawn
        {1, 2, 1, 0, "......\n.#....\n.#....\n"},  // upwards: start drawn, end not
        {0, 0, 3, 3, "#.....\n.#....\n..#...\n"},  // diagonal
        {0, 0, 4, 1, "###...\n...#..\n......\n"},  // tie at x = 2 stays on the start row
        {4, 1, 0, 0, ".#....\n..###.\n......\n"},  // reversed: the tie again stays near start
        {5, 0, 0, 2, "....##\n..##..\n.#....\n"},  // leftwards and down
        {2, 1, 2, 1, "......\n......\n......\n"},  // zero length draws nothing
    };
    for (const Case& c : cases) {
        Canvas pic = Small(6, 3);
        pic.MoveToEx(c.x0, c.y0);
        pic.LineTo(c.x1, c.y1);
        EXPECT_EQ(Picture(pic), c.picture) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(CanvasLine, FarEndPointsAreClippedWithoutChangingThePixels) {
    // The same line drawn whole on a big picture and clipped on a small one.
    Canvas big = Small(400, 60), small = Small(20, 10);
    big.MoveToEx(-150, -20);
    big.LineTo(250, 40);
    small.MoveToEx(-150, -20);
    small.LineTo(250, 40);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) EXPECT_EQ(small.Pixel(x, y), big.Pixel(x, y)) << x << "," << y;
    }
    // A line of two billion pixels costs nothing: only the visible steps run.
    small.MoveToEx(-2000000000, 5);
    small.LineTo(2000000000, 5);
    for (int x = 0; x < 20; ++x) EXPECT_NE(small.Pixel(x, 5), 0xff000000u);
}

TEST(CanvasEllipse, OutlinesTheBoxWithExclusiveRightAndBottom) {
    Canvas pic = Small(9, 7);
    pic.Ellipse(1, 1, 8, 6);  // pixels 1..7 x 1..5
    EXPECT_EQ(Picture(pic),
              ".........\n"
              "...###...\n"
              "..#...#..\n"
              ".#.....#.\n"
              "..#...#..\n"
              "...###...\n"
              ".........\n");
    Canvas empty = Small(5, 5);
    empty.Ellipse(2, 2, 2, 2);  // zero size: no mark
    empty.Ellipse(1, 1, 4, 1);  // zero height
    EXPECT_EQ(Picture(empty), ".....\n.....\n.....\n.....\n.....\n");
    Canvas dot = Small(3, 3);
    dot.Ellipse(1, 1, 2, 2);  // a one-pixel box marks one pixel
    EXPECT_EQ(Picture(dot), "...\n.#.\n...\n");
    Canvas swapped = Small(9, 7);
    swapped.Ellipse(8, 6, 1, 1);  // the box is normalised
    EXPECT_EQ(Picture(swapped), Picture(pic));
}

TEST(CanvasEllipse, CircleIsSymmetricAndHugeOnesAreSkipped) {
    Canvas pic = Small(11, 11);
    pic.Ellipse(0, 0, 11, 11);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(pic.Pixel(x, y), pic.Pixel(10 - x, y));
            EXPECT_EQ(pic.Pixel(x, y), pic.Pixel(y, x));
        }
    }
    EXPECT_NE(pic.Pixel(5, 0), 0xff000000u);
    EXPECT_NE(pic.Pixel(0, 5), 0xff000000u);
    EXPECT_EQ(pic.Pixel(5, 5), 0xff000000u);  // never filled
    Canvas huge = Small(5, 5);
    huge.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(Picture(huge), ".....\n.....\n.....\n.....\n.....\n");
}

TEST(CanvasBlit, CopyOrAndClipping) {
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 0));
    src.setPixel(0, 0, qRgb(0x10, 0x20, 0x40));
    src.setPixel(2, 1, qRgb(0x01, 0x02, 0x04));
    Canvas pic(4, 3);
    pic.SetPixelV(1, 1, qRgb(0x80, 0x80, 0x80));
    pic.SetPixelV(3, 2, qRgb(0x80, 0x00, 0x00));
    pic.BitBlt(1, 1, 3, 2, src, 0, 0, RasterOp::kSrcPaint);
    EXPECT_EQ(pic.Pixel(1, 1), qRgb(0x90, 0xa0, 0xc0));  // ORed
    EXPECT_EQ(pic.Pixel(3, 2), qRgb(0x81, 0x02, 0x04));
    pic.BitBlt(1, 1, 3, 2, src, 0, 0, RasterOp::kSrcCopy);
    EXPECT_EQ(pic.Pixel(1, 1), qRgb(0x10, 0x20, 0x40));  // replaced
    EXPECT_EQ(pic.Pixel(3, 2), qRgb(0x01, 0x02, 0x04));
    // Source pixels outside the image read black: SRCCOPY blackens,
    // SRCPAINT leaves the picture alone.
    pic.SetPixelV(0, 0, qRgb(9, 9, 9));
    pic.BitBlt(0, 0, 1, 1, src, 50, 0, RasterOp::kSrcPaint);
    EXPECT_EQ(pic.Pixel(0, 0), qRgb(9, 9, 9));
    pic.BitBlt(0, 0, 1, 1, src, -1, 0, RasterOp::kSrcCopy);
    EXPECT_EQ(pic.Pixel(0, 0), qRgb(0, 0, 0));
    // Destination clipping keeps the source alignment.
    Canvas c2(2, 2);
    c2.BitBlt(-2, -1, 3, 2, src, 0, 0, RasterOp::kSrcCopy);
    EXPECT_EQ(c2.Pixel(0, 0), qRgb(0x01, 0x02, 0x04));
    // Zero or negative extents copy nothing.
    Canvas c3(2, 2);
    c3.BitBlt(0, 0, 0, 2, src, 0, 0, RasterOp::kSrcCopy);
    c3.BitBlt(0, 0, 2, -2, src, 0, 0, RasterOp::kSrcCopy);
    EXPECT_EQ(c3.Pixel(0, 0), qRgb(0, 0, 0));
}

TEST(CanvasBlit, SelfCopyReadsThePictureBeforeTheCopy) {
    Canvas pic(6, 1);
    for (int x = 0; x < 6; ++x) pic.SetPixelV(x, 0, qRgb(x + 1, 0, 0));
    pic.BitBltSelf(0, 0, 4, 1, 2, 0, RasterOp::kSrcCopy);  // left by 2, overlapping
    const int left[6] = {3, 4, 5, 6, 5, 6};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(qRed(pic.Pixel(x, 0)), left[x]) << x;
    pic.BitBltSelf(2, 0, 4, 1, 0, 0, RasterOp::kSrcCopy);  // right by 2
    const int right[6] = {3, 4, 3, 4, 5, 6};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(qRed(pic.Pixel(x, 0)), right[x]) << x;
}

TEST(CanvasStretch, NearestSamplingShrinkEnlargeAndMirror) {
    QImage src(1, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y) src.setPixel(0, y, qRgb(y + 1, 0, 0));
    auto column = [](const Canvas& c, int n) {
        std::vector<int> v;
        for (int y = 0; y < n; ++y) v.push_back(qRed(c.Pixel(0, y)));
        return v;
    };
    Canvas shrink(1, 6);
    shrink.StretchBlt(0, 0, 1, 3, src, 0, 0, 1, 6, RasterOp::kSrcCopy);
    EXPECT_EQ(column(shrink, 3), (std::vector<int>{2, 4, 6}));  // keeps the order
    Canvas grow(1, 6);
    grow.StretchBlt(0, 0, 1, 6, src, 0, 1, 1, 3, RasterOp::kSrcCopy);
    EXPECT_EQ(column(grow, 6), (std::vector<int>{2, 2, 3, 3, 4, 4}));
    Canvas mirror(1, 6);
    mirror.StretchBlt(0, 0, 1, 3, src, 0, 4, 1, -3, RasterOp::kSrcCopy);  // rows 3..1 reversed
    EXPECT_EQ(column(mirror, 3), (std::vector<int>{4, 3, 2}));
    Canvas none(1, 6);
    none.StretchBlt(0, 0, 1, 3, src, 0, 0, 1, 0, RasterOp::kSrcCopy);
    EXPECT_EQ(column(none, 3), (std::vector<int>{0, 0, 0}));
}

TEST(CanvasText, TransparentUnantialiasedForegroundOnly) {
    visual::testing::EnsureGuiApp();
    Canvas pic(85, 30);
    visual::Visualization::PreparePicture(pic);
    pic.SetPixelV(0, 0, qRgb(1, 2, 3));
    pic.TextOutA(2, 4, QStringLiteral("= LUCKY ="));
    int fore = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 85; ++x) {
            const QRgb p = pic.Pixel(x, y);
            if (x == 0 && y == 0) {
                EXPECT_EQ(p, qRgb(1, 2, 3));  // background stays
            } else if (p != qRgb(0, 0, 0)) {
                EXPECT_EQ(p, qRgb(191, 197, 217)) << x << "," << y;
                EXPECT_GE(y, 4);
                ++fore;
            }
        }
    }
    EXPECT_GT(fore, 20);
}

TEST(CanvasColour, ComponentsClampAndRefreshCounts) {
    EXPECT_EQ(Rgb(300, -5, 128), qRgb(255, 0, 128));
    Canvas pic(2, 2);
    int hooks = 0;
    pic.SetRefreshHook([&] { ++hooks; });
    pic.Refresh();
    pic.Refresh();
    EXPECT_EQ(pic.RefreshCount(), 2);
    EXPECT_EQ(hooks, 2);
}

TEST(CanvasWidgetTest, ShowsThePictureOneToOneAndReportsReleases) {
    visual::testing::EnsureGuiApp();
    Canvas pic(85, 30);
    pic.SetPixelV(84, 29, qRgb(10, 200, 30));
    CanvasWidget widget(pic);
    EXPECT_EQ(widget.size(), QSize(85, 30));
    std::vector<std::pair<Qt::MouseButton, QPoint>> releases;
    QObject::connect(&widget, &platform::CanvasWidget::mouseReleased,
                     [&](Qt::MouseButton b, QPoint p) { releases.push_back({b, p}); });
    widget.show();
    pic.Refresh();  // repaints the widget
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(85, 30));
    EXPECT_EQ(shown.pixel(84, 29), qRgb(10, 200, 30));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    QTest::mouseClick(&widget, Qt::RightButton, {}, QPoint(40, 12));
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(3, 4));
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0], std::make_pair(Qt::RightButton, QPoint(40, 12)));
    EXPECT_EQ(releases[1].first, Qt::LeftButton);
}

// Counts the paint events a widget gets and the area they cover.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    QRegion painted;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

TEST(CanvasWidgetTest, RefreshPaintsThePictureAtOnceAndNothingAroundIt) {
    visual::testing::EnsureGuiApp();
    Canvas pic(85, 30);
    QWidget window;
    window.resize(200, 100);
    CanvasWidget widget(pic, &window);
    widget.move(20, 10);
    QWidget label(&window);  // a neighbour whose contents did not change
    label.setGeometry(120, 10, 60, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintCounter onPicture(&widget), onLabel(&label), onWindow(&window);
    pic.SetPixelV(3, 4, qRgb(200, 10, 10));
    pic.Refresh();  // painted before the event loop runs again
    EXPECT_EQ(onPicture.paints, 1);
    EXPECT_EQ(onPicture.painted, QRegion(widget.rect()));
    QCoreApplication::processEvents();
    EXPECT_EQ(onPicture.paints, 1);  // nothing left over for later
    EXPECT_EQ(onLabel.paints, 0);
    EXPECT_EQ(onWindow.paints, 0);
    EXPECT_EQ(widget.grab().toImage().pixel(3, 4), qRgb(200, 10, 10));
}

TEST(RandomSourceTest, ScriptFirstThenSeededAndRepeatable) {
    RandomSource a(42), b(42);
    a.Script({0.25, 1.5, -3.0});
    EXPECT_EQ(a.Rand(), 0.25);
    EXPECT_LT(a.Rand(), 1.0);  // clamped below 1
    EXPECT_EQ(a.Rand(), 0.0);  // clamped to 0
    EXPECT_EQ(a.ScriptedLeft(), 0u);
    for (int i = 0; i < 100; ++i) {
        const double v = a.Rand();
        EXPECT_EQ(v, b.Rand());
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    RandomSource c(43);
    EXPECT_NE(RandomSource(42).Rand(), c.Rand());
}

}  // namespace
}  // namespace quorvex::platform
