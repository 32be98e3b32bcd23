// The display picture as the X server gets it: every frame's pixels in the
// window, whether they went straight into the backing store or through a
// repaint, and nothing drawn over the widgets around or above it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>

#include "platform/canvas.h"
#include "platform/canvas_widget.h"
#include "tests/spine/test_app.h"
#include "tests/support/x_session.h"

namespace quorvex::platform {
namespace {

class CanvasOnXTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!session().Start(&why)) FAIL() << why;
        testing::TestApp();
    }
    static x_session::Session& session() {
        static x_session::Session s;
        return s;
    }
    CanvasOnXTest() : pic(85, 30) {
        // Mapped at once, without waiting for the window manager.
        window.setWindowFlag(Qt::X11BypassWindowManagerHint);
        window.setGeometry(100, 100, 200, 80);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(qRgb(30, 90, 160)));
        window.setPalette(p);
        widget = new CanvasWidget(pic, &window);
        widget->move(20, 10);
    }
    void Show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // The window's pixels as the X server holds them.
    QImage OnScreen(const QRect& area) const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Pixels of the picture that differ from the window's.
    int Mismatches() const {
        const QImage shown = OnScreen(widget->geometry());
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 85; ++x) wrong += shown.pixel(x, y) != pic.Pixel(x, y);
        return wrong;
    }
    void Fill(int x, int y, int w, int h, QRgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) pic.SetPixelV(i, j, c);
    }

    Canvas pic;
    QWidget window;
    CanvasWidget* widget;
};

TEST_F(CanvasOnXTest, EveryFrameReachesTheWindowExactlyAndOnlyChangesArePushed) {
    Show();
    const int first = widget->DirectFrames();
    struct Frame {
        const char* what;
        int x, y, w, h;
        QRgb color;
        int pushed;  // frames put straight into the backing store
    } frames[] = {
        {"whole picture", 0, 0, 85, 30, qRgb(200, 40, 40), 1},
        {"one pixel in a corner", 84, 29, 1, 1, qRgb(1, 2, 3), 1},
        {"a bar in the middle", 40, 5, 3, 20, qRgb(250, 250, 0), 1},
        {"the same frame again", 0, 0, 0, 0, 0, 0},
        {"first row and first column", 0, 0, 85, 1, qRgb(0, 255, 0), 1},
    };
    int pushed = first;
    for (const Frame& f : frames) {
        Fill(f.x, f.y, f.w, f.h, f.color);
        pic.Refresh();
        pushed += f.pushed;
        EXPECT_EQ(widget->DirectFrames(), pushed) << f.what;
        EXPECT_EQ(Mismatches(), 0) << f.what;
    }
    // The window around the picture keeps its own pixels.
    const QImage around = OnScreen(QRect(0, 0, 200, 80));
    EXPECT_EQ(around.pixel(19, 10), qRgb(30, 90, 160));
    EXPECT_EQ(around.pixel(105, 39), qRgb(30, 90, 160));
    EXPECT_EQ(around.pixel(20, 40), qRgb(30, 90, 160));
}

TEST_F(CanvasOnXTest, PaintsOutsideTheTicksLeaveNoStalePixels) {
    Show();
    Fill(0, 0, 85, 30, qRgb(10, 10, 10));
    pic.Refresh();
    // Drawn without a refresh and painted by Qt (an expose, a skin
    // change); the next frame is the one before.
    Fill(10, 0, 30, 30, qRgb(240, 240, 240));
    widget->repaint();
    ASSERT_EQ(Mismatches(), 0);
    Fill(0, 0, 85, 30, qRgb(10, 10, 10));
    pic.Refresh();
    EXPECT_EQ(Mismatches(), 0) << "after a repaint";
    // Painted into a grab, which the window never gets; then refreshed.
    Fill(50, 5, 20, 20, qRgb(0, 200, 200));
    widget->grab();
    pic.Refresh();
    EXPECT_EQ(Mismatches(), 0) << "after a grab";
}

TEST_F(CanvasOnXTest, AWidgetAboveThePictureStaysOnTop) {
    QWidget label(&window);  // stacked above the picture, overlapping it
    label.setGeometry(60, 20, 50, 15);
    label.setAutoFillBackground(true);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, QColor(qRgb(255, 0, 255)));
    label.setPalette(p);
    Show();
    const int before = widget->DirectFrames();
    Fill(0, 0, 85, 30, qRgb(0, 128, 0));
    pic.Refresh();
    EXPECT_EQ(widget->DirectFrames(), before);  // repainted through Qt
    const QImage shown = OnScreen(QRect(0, 0, 200, 80));
    EXPECT_EQ(shown.pixel(70, 25), qRgb(255, 0, 255));  // the label over the picture
    EXPECT_EQ(shown.pixel(30, 25), qRgb(0, 128, 0));
    label.hide();
    QCoreApplication::processEvents();
    Fill(0, 0, 85, 30, qRgb(0, 0, 200));
    pic.Refresh();
    EXPECT_EQ(widget->DirectFrames(), before + 1);
    EXPECT_EQ(Mismatches(), 0);
}

}  // namespace
}  // namespace quorvex::platform
