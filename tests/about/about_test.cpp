// The about box: version text, the opening animation, the close button,
// the link and the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "about/about_animation.h"
#include "about/form_info.h"

namespace quorvex::about {
namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "about_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

QImage MarkerSprites() {  // frame f: one pixel, blue (f + 1) * 10, at its top left
    QImage img(50, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int f = 0; f < 5; ++f) img.setPixel(10 * f, 0, qRgb(0, 0, (f + 1) * 10));
    return img;
}

bool Empty(const platform::Canvas& c) {
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            if (c.Pixel(x, y) != 0xff000000u) return false;
        }
    }
    return true;
}

TEST(AboutVersion, TwoBlanksAndTwoDigitMinor) {
    EXPECT_EQ(VersionText(0, 1), "Quorvex  Ver 0.01");
    EXPECT_EQ(VersionText(2, 5), "Quorvex  Ver 2.05");
    EXPECT_EQ(VersionText(1, 12), "Quorvex  Ver 1.12");
    EXPECT_TRUE(ProgramVersionText().startsWith("Quorvex  Ver "));
}

TEST(AboutAnimationTest, RunsSixtyFiveTicksAndEndsOnAnEmptyPicture) {
    EnsureApp();
    platform::Canvas pic(AboutAnimation::kPictureWidth, AboutAnimation::kPictureHeight);
    AboutAnimation::PreparePicture(pic);
    const QImage sprites = MarkerSprites();
    AboutAnimation anim(pic, sprites);
    struct Colour {
        int frame;
        QRgb rgb;
    };
    const Colour colours[] = {{1, qRgb(4, 4, 10)},       {20, qRgb(80, 80, 200)},
                              {21, qRgb(84, 84, 202)},   {40, qRgb(160, 160, 240)},
                              {41, qRgb(152, 152, 228)}, {60, qRgb(0, 0, 0)}};
    size_t next = 0;
    for (int tick = 1; tick <= 65; ++tick) {
        const QRgb textColour = pic.ForeColor();  // set by the previous step
        ASSERT_TRUE(anim.Step()) << tick;
        EXPECT_EQ(anim.Frame(), tick);
        if (next < std::size(colours) && colours[next].frame == tick) {
            EXPECT_EQ(pic.ForeColor(), colours[next].rgb) << tick;
            ++next;
        }
        if (tick == 10) {
            // The ring at F = 10 uses sprite frame 1; Angle is now about pi.
            EXPECT_NEAR(anim.Angle(), 3.1415927, 1e-5);
            EXPECT_EQ(pic.Pixel(65, 17), qRgb(0, 0, 20));  // k = 0: cos pi * 15 + 80
            EXPECT_EQ(pic.Pixel(95, 17), qRgb(0, 0, 20));  // k = 3
        }
        if (tick > 60) {
            EXPECT_TRUE(Empty(pic)) << tick;
        }
        if (tick > 40 && tick <= 60) {  // text only, in the previous step's colour
            for (int y = 0; y < pic.Height(); ++y) {
                for (int x = 0; x < pic.Width(); ++x) {
                    const QRgb p = pic.Pixel(x, y);
                    ASSERT_TRUE(p == 0xff000000u || p == textColour) << tick;
                }
            }
        }
    }
    EXPECT_FALSE(anim.Step());  // tick 66: the timer stops
    EXPECT_TRUE(Empty(pic));
    EXPECT_EQ(pic.RefreshCount(), 66);
}

TEST(AboutAnimationTest, TheFourNameCopiesMeetAtTickThirty) {
    EnsureApp();
    platform::Canvas pic(AboutAnimation::kPictureWidth, AboutAnimation::kPictureHeight);
    AboutAnimation::PreparePicture(pic);
    QImage noSprites(50, 10, QImage::Format_RGB32);
    noSprites.fill(Qt::black);
    AboutAnimation anim(pic, noSprites);
    for (int i = 0; i < 29; ++i) anim.Step();
    const QRgb colour = pic.ForeColor();
    anim.Step();
    platform::Canvas once(AboutAnimation::kPictureWidth, AboutAnimation::kPictureHeight);
    AboutAnimation::PreparePicture(once);
    once.SetForeColor(colour);
    once.TextOutA(47, 11, QStringLiteral("Quorvex"));
    EXPECT_FALSE(Empty(once));
    EXPECT_EQ(pic.Image(), once.Image());
}

// The link reads on the box's ground under a dark skin's palette as under a
// light one's.
TEST(FormInfoTest, LinkReadsOnDarkAndLightGrounds) {
    EnsureApp();
    const QPalette before = QApplication::palette();
    auto luminance = [](const QColor& c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    for (const QColor ground : {QColor(0x16, 0x1b, 0x2d), QColor(0xe4, 0xe6, 0xea)}) {
        SCOPED_TRACE(ground.name().toStdString());
        QPalette p = before;
        p.setColor(QPalette::Window, ground);
        QApplication::setPalette(p);
        FormInfo form(MarkerSprites());
        const double a = luminance(form.Label4()->palette().color(QPalette::WindowText));
        const double b = luminance(form.palette().color(QPalette::Window));
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
        EXPECT_TRUE(form.Label4()->font().underline());
    }
    QApplication::setPalette(before);
}

TEST(FormInfoTest, CloseButtonAfterTheAnimationLinkAndKeys) {
    EnsureApp();
    FormInfo form(MarkerSprites());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(form.Label1()->text(), ProgramVersionText());
    EXPECT_TRUE(form.Timer1().isActive());
    EXPECT_EQ(form.Timer1().interval(), 50);
    form.show();
    for (int i = 0; i < 65; ++i) form.Timer1Tick();
    EXPECT_FALSE(form.Command1()->isVisible());
    EXPECT_TRUE(form.Timer1().isActive());
    form.Timer1Tick();
    EXPECT_TRUE(form.Command1()->isVisible());
    EXPECT_FALSE(form.Timer1().isActive());

    QString opened;
    form.openUrl = [&](const QString& url) {
        opened = url;
        return true;
    };
    QTest::mouseClick(form.Label4(), Qt::LeftButton);
    EXPECT_EQ(opened, QString::fromLatin1(kWebAddress));

    std::vector<int> down, up;
    QObject::connect(&form, &FormInfo::keyPressed, [&](QKeyEvent* e) { down.push_back(e->key()); });
    QObject::connect(&form, &FormInfo::keyReleased, [&](QKeyEvent* e) { up.push_back(e->key()); });
    form.setFocus();
    QTest::keyClick(&form, Qt::Key_Z);
    QTest::keyClick(&form, Qt::Key_Escape);  // passed on; it does not close the box
    EXPECT_EQ(down, (std::vector<int>{Qt::Key_Z, Qt::Key_Escape}));
    EXPECT_EQ(up, (std::vector<int>{Qt::Key_Z, Qt::Key_Escape}));
    EXPECT_TRUE(form.isVisible());

    QTest::mouseClick(form.Command1(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quorvex::about
