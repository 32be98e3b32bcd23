// The display panel's labels in every bundled skin and every state: no two
// texts overlap or run together, the short labels show their text whole,
// and no text touches anything the skin's picture paints (units, edges).
// The texts are measured with the fonts the window gives its labels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include "fakes.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"

namespace quorvex::mainwindow {
namespace {

// Columns kept clear on each side of a text.
constexpr int kGap = 2;

struct PanelState {
    const char* name;
    std::array<const char*, 9> texts;  // mainLabel(0..8)
    bool italicTitle;
};

// What the player writes into the labels, with the widest forms.
const PanelState kStates[] = {
    {"stopped", {"Quorvex  Ver 0.01", "", "00:00", "00:00", "---", "---", "STOP", "-----",
                 "SINGLE"}, false},
    {"MP3 CBR", {"夜明けのテスト曲", "Quorvex アンサンブル", "01:23", "04:05", "320", "44.1",
                 "PLAY", "MP3", "PROGRAM"}, true},
    {"MP3 VBR, remaining time", {"Blue Train", "The Samples", "-104:05", "104:05", "VBR", "44.1",
                 " PLAY⇒", "MP3", "REPEAT"}, false},
    {"WAVE", {"WAVE PCM", "intro.wav", "00:07", "100:00", "1411", "44.1", " PLAY↑", "WAV",
              "RANDOM"}, true},
    {"48 kHz, low quality", {"W", "W", "59:59", "59:59", "256", "192.0", " PLAY↓", "MP3",
                             "PROGRAM"}, false},
    {"MIDI", {"no title", "03 夜想曲.mid", "00:00", "03:10", "---", "---", "PAUSE", "MIDI",
              "SINGLE"}, false},
    {"CD track", {"no title", "Track02.cda", "12:34", "74:59", "1411", "44.1", "PLAY", "CD-DA",
                  "PROGRAM"}, false},
    {"converting", {"x", "y", "00:00", "00:00", "128", "48.0", "Decode", "WMA", "RANDOM"}, false},
    {"error", {"Quorvex  Ver0.01", "", "00:00", "00:00", "---", "---", "ERROR", "-----",
               "SINGLE"}, false},
};

// The label's text as drawn: from its top-left corner, clipped by the label.
QRect TextRect(const QLabel& label) {
    const QFontMetrics fm(label.font());
    const QRect g = label.geometry();
    return QRect(g.topLeft(), QSize(fm.horizontalAdvance(label.text()), fm.height()))
        .intersected(g);
}

// True when every pixel of r in the picture has one colour (within a few
// steps: the skins' flat areas are drawn antialiased at their edges only).
bool PlainArea(const QImage& picture, const QRect& r, QString* why) {
    const QRect in = r.intersected(picture.rect());
    if (in != r) {
        *why = "outside the picture";
        return false;
    }
    const QColor first = picture.pixelColor(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) +
                    std::abs(c.blue() - first.blue()) > 12) {
                *why = QString("painted at %1,%2").arg(x).arg(y);
                return false;
            }
        }
    }
    return true;
}

TEST(LabelLayout, NoLabelOverlapsOrTouchesAnotherInAnySkinOrState) {
    testing::ProgramFolderFixture home;
    home.WriteIni();
    testing::FakePlayer player;
    testing::FakeHost host;
    const QDir skins(QStringLiteral(QUORVEX_TEST_SOURCE_DIR "/skin"));
    const QStringList names = skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(names.size(), 2);
    for (const QString& skin : names) {
        SkinnedMainWindow window(player, host);
        const QString folder = skins.filePath(skin);
        window.LoadSkin(folder + '/' + skin + ".tsk");
        const QImage picture(folder + "/main_back.bmp");
        ASSERT_FALSE(picture.isNull()) << skin.toStdString();
        for (const PanelState& s : kStates) {
            SCOPED_TRACE(skin.toStdString() + ", " + s.name);
            for (int i = 0; i < 9; ++i) window.Panel().SetLabel(i, QString::fromUtf8(s.texts[i]));
            window.Panel().SetItalic(0, s.italicTitle);
            window.Panel().SetItalic(1, !s.italicTitle);
            std::vector<std::pair<int, QRect>> shown;
            for (int i = 0; i < 9; ++i) {
                const SkinTextLabel* l = window.mainLabel(i);
                if (!window.Layout().labels[i].visible() || l->text().isEmpty()) continue;
                const QRect r = TextRect(*l);
                // Beyond the two title lines, a label shows its text whole.
                if (i >= 2) {
                    EXPECT_EQ(r.width(), QFontMetrics(l->font()).horizontalAdvance(l->text()))
                        << "label " << i << " cuts \"" << l->text().toStdString() << "\"";
                }
                QString why;
                EXPECT_TRUE(PlainArea(picture, r.adjusted(-kGap, 0, kGap, 0), &why))
                    << "label " << i << " \"" << l->text().toStdString()
                    << "\": " << why.toStdString();
                shown.emplace_back(i, r);
            }
            for (size_t a = 0; a < shown.size(); ++a) {
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    EXPECT_FALSE(shown[a].second.adjusted(-kGap, 0, kGap, 0)
                                     .intersects(shown[b].second))
                        << "labels " << shown[a].first << " and " << shown[b].first;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvex::mainwindow
