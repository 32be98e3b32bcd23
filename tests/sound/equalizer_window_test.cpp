// The equaliser window over the rules: the preset labels and buttons, the
// names flowing from the options model into the labels and back into the
// settings file, the curve through the thumbs, the slider gestures, the
// register pop-up, and closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "eq_fixture.h"
#include "mainwindow/skin_palette.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "sound/form_gra.h"

namespace quorvex::testing {
namespace {

using sound::FormGra;

class EqualizerWindowTest : public ::testing::Test, public EqFixture {
  protected:
    EqualizerWindowTest() : window(*eq, options.FormGra, player.shared().AppClosing) {
        player.state().FileType = 3;
    }
    // The thumb centre of slider k in window pixels.
    QPoint Thumb(int k) {
        sound::BandSlider* s = window.VScroll(k);
        return s->mapTo(&window,
                        QPoint(s->width() / 2, s->ThumbCentre(gra().VScroll[k].value())));
    }
    FormGra window;
};

TEST_F(EqualizerWindowTest, PressOnANameSelectsThePresetAsItsButtonDoes) {
    gra().Check4.setValue(1);
    decoder.Forget();
    QTest::mousePress(window.geLabel(1), Qt::LeftButton);
    EXPECT_TRUE(window.geOption(1)->isChecked());
    EXPECT_EQ(eq->SelectedPreset(), 1);
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ(decoder.tables[0], (Bands{20, 50, 0, -20, 30, 10, -20, 50, 30, 10}));

    QTest::mouseClick(window.geOption(4), Qt::LeftButton);
    EXPECT_EQ(eq->SelectedPreset(), 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window.geOption(i)->isChecked(), i == 4) << i;
    // Clicking the selected button keeps it selected.
    QTest::mouseClick(window.geOption(4), Qt::LeftButton);
    EXPECT_TRUE(window.geOption(4)->isChecked());
    // A slider moved by the user clears every button.
    gra().VScroll[0].setValue(0);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(window.geOption(i)->isChecked()) << i;
}

TEST_F(EqualizerWindowTest, PresetNamesFromTheSettingsToTheLabelsAndBack) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Quorvex.ini";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Equalizer]\n2Eq=JAZZ,1,2,3,4,5,6,7,8,9,10\n5Eq=Custom,-30,0,0,0,0,0,0,0,0,120\n"
                "EqMode=1\n");
    }
    settings::ReadSettings(player, ini);
    EXPECT_EQ(window.geLabel(0)->text(), "FLAT");
    EXPECT_EQ(window.geLabel(1)->text(), "ROCK");
    EXPECT_EQ(window.geLabel(2)->text(), "JAZZ");
    EXPECT_TRUE(window.Check4()->isChecked());
    EXPECT_EQ(gra().VScroll[0].value(), 3);
    EXPECT_EQ(gra().VScroll[9].value(), -12);
    // The stored bands reach the decoder once, when Check4 is set.
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ(decoder.tables[0], (Bands{-30, 0, 0, 0, 0, 0, 0, 0, 0, 120}));
    // A name typed into the options window shows at once and is written.
    options.FormOpt.graText[3].setText(QStringLiteral("夜"));
    EXPECT_EQ(window.geLabel(3)->text(), QStringLiteral("夜"));
    EXPECT_EQ(eq->RegisterMenuNames(),
              QStringList({"ROCK", "JAZZ", QStringLiteral("夜"), "BGM"}));
    const QString out = dir.path() + "/out.ini";
    settings::WriteSettings(player, out);
    EXPECT_EQ(platform::IniReadString(out, "Equalizer", "3Eq", ""),
              QStringLiteral("夜,-20,-40, 0, 0,-20, 40, 50, 10, 40, 20"));
    EXPECT_EQ(platform::IniReadString(out, "Equalizer", "2Eq", ""),
              "JAZZ, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
}

TEST_F(EqualizerWindowTest, TheCurveRunsFromEachThumbToTheNextSlidersThumbHeight) {
    eq->SelectPreset(4);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const QLine line = window.geLine(k);
        EXPECT_EQ(line.p1(), Thumb(k));
        EXPECT_EQ(line.y2(), Thumb(k + 1).y());
        EXPECT_EQ(line.x2(), window.VScroll(k + 1)->x());
    }
}

// On a dark skin's palette as on a light one's, the sliders' grooves and
// the curve stand out from the window (the curve is navy where navy shows).
TEST_F(EqualizerWindowTest, GroovesAndCurveShowOnDarkAndLightSkins) {
    eq->SelectPreset(4);
    window.VScroll(0);  // the controls, built at first use
    const struct {
        const char* skin;
        QColor back, text;
    } skins[] = {{"dark", QColor(0x16, 0x1b, 0x2d), QColor(0xff, 0x9a, 0x2e)},
                 {"light", QColor(0xd8, 0xdc, 0xe2), QColor(0xc0, 0x30, 0x20)}};
    for (const auto& s : skins) {
        SCOPED_TRACE(s.skin);
        window.setPalette(mainwindow::SkinPalette(s.back, s.text));
        const QImage shot = window.grab().toImage();
        const QColor ground = window.palette().color(QPalette::Window);
        sound::BandSlider* slider = window.VScroll(0);
        // The groove's middle, far from the thumb (which sits low on preset 4).
        const QPoint groove = slider->mapTo(&window, QPoint(slider->width() / 2, 6));
        EXPECT_GE(mainwindow::ContrastRatio(shot.pixelColor(groove), ground), 3.0);
        // The curve's strongest pixel near its middle (its edges are blended).
        const QLine line = window.geLine(0);
        const QPoint mid = (line.p1() + line.p2()) / 2;
        QColor curve = ground;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = shot.pixelColor(mid + QPoint(dx, dy));
                if (mainwindow::ContrastRatio(c, ground) > mainwindow::ContrastRatio(curve, ground))
                    curve = c;
            }
        EXPECT_GE(mainwindow::ContrastRatio(curve, ground), 3.0);
        if (QString(s.skin) == "light") {
            EXPECT_GT(curve.blue(), 120);
            EXPECT_LT(curve.red(), 60);
        }
    }
}

TEST_F(EqualizerWindowTest, SliderGesturesStepScrollAndSetOnRelease) {
    window.show();
    gra().Check4.setValue(1);
    decoder.Forget();
    sound::BandSlider* s = window.VScroll(2);
    const int centre = s->ThumbCentre(0);
    // A click below the thumb is one step down: 1 dB less.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(11, centre + 30));
    EXPECT_EQ(gra().VScroll[2].value(), 1);
    EXPECT_EQ(decoder.tables.size(), 1u);
    // Dragging the thumb up scrolls (the curve follows, nothing is sent);
    // the release sets the value once.
    decoder.Forget();
    const int from = s->ThumbCentre(1);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(11, from));
    QMouseEvent move(QEvent::MouseMove, QPointF(11, s->ThumbCentre(-6)),
                     s->mapToGlobal(QPointF(11, s->ThumbCentre(-6))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    EXPECT_EQ(gra().VScroll[2].value(), -6);
    EXPECT_EQ(window.geLine(2).y1(), Thumb(2).y());
    EXPECT_TRUE(decoder.tables.empty());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(11, s->ThumbCentre(-6)));
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ((*decoder.tables[0])[2], 60);
}

TEST_F(EqualizerWindowTest, ArrowPageHomeAndEndKeysStepTheFocusedSlider) {
    window.show();
    gra().Check4.setValue(1);
    sound::BandSlider* s = window.VScroll(4);
    s->setFocus();
    const struct {
        Qt::Key key;
        int value;  // of VScroll(4) after the key, from 0
    } keys[] = {
        {Qt::Key_Up, -1},     {Qt::Key_Left, -2},     {Qt::Key_Down, -1},  {Qt::Key_Right, 0},
        {Qt::Key_PageUp, -1}, {Qt::Key_PageDown, 0},  {Qt::Key_Home, -12}, {Qt::Key_Up, -12},
        {Qt::Key_End, 12},    {Qt::Key_PageDown, 12},
    };
    for (const auto& k : keys) {
        decoder.Forget();
        const int before = gra().VScroll[4].value();
        QTest::keyClick(s, k.key);
        EXPECT_EQ(gra().VScroll[4].value(), k.value) << k.key;
        // Each step is a change: the table goes to the decoder at once.
        EXPECT_EQ(decoder.tables.size(), before != k.value ? 1u : 0u) << k.key;
    }
    decoder.Forget();
    QTest::keyClick(s, Qt::Key_Home);
    ASSERT_EQ(decoder.tables.size(), 1u);
    EXPECT_EQ((*decoder.tables[0])[4], 120);
    EXPECT_EQ(window.geLine(4).y1(), Thumb(4).y());
    // Tab reaches the sliders too.
    EXPECT_TRUE(s->focusPolicy() & Qt::TabFocus);
}

TEST_F(EqualizerWindowTest, RegisterPopUpCarriesTheNamesAndChangesNothing) {
    window.show();
    eq->SelectPreset(1);
    decoder.Forget();
    const Bands before = Sliders();
    QTest::mouseClick(window.Command2(), Qt::LeftButton);
    const QList<QAction*> items = window.menuPat()->actions();
    ASSERT_EQ(items.size(), 4);
    QStringList texts;
    for (QAction* a : items) texts << a->text();
    EXPECT_EQ(texts, QStringList({"ROCK", "POPS", "LIGHT", "BGM"}));
    items[2]->trigger();
    window.menuPat()->close();
    EXPECT_EQ(Sliders(), before);
    EXPECT_EQ(eq->SelectedPreset(), 1);
    EXPECT_TRUE(decoder.calls.isEmpty());
}

TEST_F(EqualizerWindowTest, ClosingHidesUntilTheProgramShutsDown) {
    window.show();
    gra().VScroll[4].setValue(5);
    QTest::mouseClick(window.Command1(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(gra().VScroll[4].value(), 5);
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    player.shared().AppClosing = true;
    window.show();
    EXPECT_TRUE(window.close());
}

TEST_F(EqualizerWindowTest, TheOnOffBoxFollowsTheModelAndClicksThroughIt) {
    QTest::mouseClick(window.Check4(), Qt::LeftButton);
    EXPECT_TRUE(gra().Check4.ticked());
    EXPECT_TRUE(window.Check4()->isChecked());
    ASSERT_EQ(decoder.tables.size(), 1u);
    gra().Check4.setValue(0);  // by code (the settings reader)
    EXPECT_FALSE(window.Check4()->isChecked());
    EXPECT_EQ(window.Check4()->text(), QStringLiteral("ｲｺﾗｲｻﾞを有効にする"));
    EXPECT_EQ(window.windowTitle(), "GraphicEqualizer");
}

}  // namespace
}  // namespace quorvex::testing
