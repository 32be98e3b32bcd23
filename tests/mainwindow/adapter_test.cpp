// The window wired to the real player through the program adapters, with
// the platform fakes: buttons reach the player, the player writes into the
// window's labels, and the option handlers keep the menu in step.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QMenu>
#include <QTest>

#include "fakes.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skin_palette.h"
#include "mainwindow/skin_style.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/skin_icons.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "settings/options.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"

namespace quorvex::mainwindow {
namespace {

class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home.WriteIni();
        const QString skin = home.WriteButtonSkin();
        track = home.Write("a.mp3", "x");
        decoder.tracks[track] = fakes::FakeTrack{0, true, "Song", "Band", 128, 44100, 200};
        settings::InstallOptionHandlers(player);
        window = std::make_unique<SkinnedMainWindow>(player, host);
        view = std::make_unique<MainViewAdapter>(*window);
        AttachMainWindow(player.hooks(), player, *window, *view);
        window->LoadSkin(skin);
        window->show();
    }

    testing::ProgramFolderFixture home;
    QString track;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
    settings::Options options;
    player::Player player{decoder, mci, startView, options};
    HostAdapter host{player, shell};
    std::unique_ptr<SkinnedMainWindow> window;
    std::unique_ptr<MainViewAdapter> view;
};

TEST_F(AdapterTest, PlayButtonPlaysTheLoadedTrackAndStopsIt) {
    player.state().CurrentFile = track;
    player.LoadTrack();
    EXPECT_EQ(window->mainLabel(0)->text(), "Song");
    QTest::mouseClick(window->cmdPicture(0), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(player.state().PlayState, player::kPlaying);
    EXPECT_EQ(player.state().TrackFromList, 1);
    EXPECT_EQ(window->mainLabel(6)->text(), "PLAY");
    EXPECT_TRUE(player.timers().Timer1.isActive());
    QTest::mouseClick(window->cmdPicture(0), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(player.state().PlayState, player::kStopped);
    EXPECT_EQ(window->mainLabel(6)->text(), "STOP");
    EXPECT_EQ(decoder.count("play"), 1);
    EXPECT_FALSE(host.ButtonBusy());
}

TEST_F(AdapterTest, MarksStartFromTheOptions) {
    // Options as they start: lyrics display on, high quality.
    EXPECT_TRUE(window->MenuMain(6)->isChecked());
    EXPECT_TRUE(window->MenuMain(8)->isChecked());
    EXPECT_FALSE(window->MenuMain(9)->isChecked());
    EXPECT_FALSE(window->MenuMain(4)->isChecked());
    EXPECT_TRUE(window->MenuMain(11)->isEnabled());
}

TEST_F(AdapterTest, MenuItemsFlipOptionsWhoseHandlersSetTheMarks) {
    window->MenuMain(4)->trigger();
    EXPECT_TRUE(options.FormOpt.Check1.ticked());
    EXPECT_TRUE(window->MenuMain(4)->isChecked());
    window->MenuMain(4)->trigger();
    EXPECT_FALSE(options.FormOpt.Check1.ticked());
    EXPECT_FALSE(window->MenuMain(4)->isChecked());

    window->MenuMain(1)->trigger();
    EXPECT_TRUE(options.FormOpt.Check7.ticked());
    EXPECT_TRUE(window->MenuMain(1)->isChecked());
    EXPECT_TRUE(window->Picture5()->isVisible());
    EXPECT_FALSE(window->cmdPicture(0)->isVisible());

    window->MenuMain(9)->trigger();
    EXPECT_EQ(options.FormOpt.hukaOption.selected(), 1);
    EXPECT_TRUE(window->MenuMain(9)->isChecked());
    EXPECT_FALSE(window->MenuMain(11)->isEnabled());
}

TEST_F(AdapterTest, SkinWithoutPanelEndsThePanelModeAndBringsTheButtonsBack) {
    options.FormOpt.Check7.click();
    ASSERT_TRUE(window->Picture5()->isVisible());
    home.Write("skin/q/q.tsk", "[Main]\nVer=4\nBox=1\n[Button]\nButtonA=10,60\n");
    window->LoadSkin(home.Path("skin/q/q.tsk"));
    window->show();
    EXPECT_FALSE(options.FormOpt.Check7.ticked());
    EXPECT_FALSE(options.FormOpt.Check7.enabled());
    EXPECT_FALSE(window->MenuMain(1)->isChecked());
    EXPECT_FALSE(window->MenuMain(1)->isEnabled());
    EXPECT_FALSE(window->Picture5()->isVisible());
    EXPECT_TRUE(window->cmdPicture(0)->isVisible());
}

TEST_F(AdapterTest, SkinMessagesAreCriticalMessageBoxes) {
    window->LoadSkin(home.Path("skin/none/none.tsk"));
    // No default skin either: every key at its default, so no region file.
    ASSERT_EQ(shell.messages.size(), 3);
    EXPECT_TRUE(shell.messages[1].contains(QString::fromUtf8("DefaultSkinが見つかりません")));
    EXPECT_TRUE(shell.messages[2].contains(QString::fromUtf8("Skinの矩形データが見つかりません")));
    EXPECT_EQ(shell.messages[0],
              QString::fromUtf8("Quorvex|指定のSkinが見つかりません\nDefaultSkinをロードします|") +
                  QString::number(int(platform::MessageIcon::Critical)));
    EXPECT_EQ(player.shared().SkinName, home.Path("skin/default/default.tsk"));
}

// The quality items are one of three (radio marks); the skin menu marks the
// skin in use; help opens the page through the shell, or says why not.
TEST_F(AdapterTest, RadioMarksAndHelpThroughTheShell) {
    for (int i = 8; i <= 10; ++i) {
        ASSERT_NE(window->MenuMain(i)->actionGroup(), nullptr);
        EXPECT_TRUE(window->MenuMain(i)->actionGroup()->isExclusive());
    }
    window->MenuMain(10)->trigger();
    window->MenuMain(10)->trigger();  // a second click keeps the choice
    EXPECT_EQ(options.FormOpt.hukaOption.selected(), 2);
    EXPECT_EQ(window->MenuMain(10)->actionGroup()->checkedAction(), window->MenuMain(10));

    home.Write("skin/default/default.tsk", "[Main]\nVer=4\nBox=1\n");
    window->BuildSkinMenu();
    ASSERT_EQ(window->SkinNameCount(), 2);  // Default, p
    EXPECT_TRUE(window->SkinNameItem(1)->isChecked());
    EXPECT_FALSE(window->SkinNameItem(0)->isChecked());
    window->SkinNameItem(0)->trigger();
    EXPECT_TRUE(window->SkinNameItem(0)->isChecked());
    EXPECT_FALSE(window->SkinNameItem(1)->isChecked());
    EXPECT_TRUE(window->SkinNameItem(0)->actionGroup()->isExclusive());

    host.OpenHelpPage(home.Path("Quorvex.html"));
    EXPECT_TRUE(shell.messages.isEmpty());
    shell.openUrlResult = false;
    host.OpenHelpPage(home.Path("Quorvex.html"));
    EXPECT_EQ(shell.openedUrls, QStringList(2, home.Path("Quorvex.html")));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0], "Quorvex|" + HelpBrowserMissingText(home.Path("Quorvex.html")) +
                                     '|' + QString::number(int(platform::MessageIcon::Information)));
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

// Ctrl+O and the menu item ask the shell for a playable file and load it as
// a drop does; a cancelled dialog changes nothing.
TEST_F(AdapterTest, OpenFileItemLoadsTheChosenFileAsADropDoes) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QAction* open = window->OpenFileItem();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QString::fromUtf8("ファイルを開く(&F)..."));
    EXPECT_EQ(window->MainMenu()->actions().first(), open);

    shell.openAnswer.clear();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(shell.openFilter.startsWith(QString::fromUtf8("音楽ファイル (*.mp1 *.mp2 *.mp3 ")))
        << shell.openFilter.toStdString();
    EXPECT_TRUE(shell.openFilter.endsWith(QString::fromUtf8(";;すべてのファイル (*)")));
    EXPECT_TRUE(player.state().CurrentFile.isEmpty());
    EXPECT_EQ(decoder.count("open"), 0);

    shell.openAnswer = track;
    shell.openFilter.clear();
    open->trigger();
    EXPECT_FALSE(shell.openFilter.isEmpty());
    EXPECT_EQ(player.state().CurrentFile, track);
    EXPECT_EQ(window->Panel().Label(0), "Song");
}

TEST(MediaDialogFilterTest, PatternListBecomesOneEntryAndAllFiles) {
    EXPECT_EQ(MediaDialogFilter("*.mp3;*.wav;"),
              QString::fromUtf8("音楽ファイル (*.mp3 *.wav);;すべてのファイル (*)"));
}

}  // namespace
}  // namespace quorvex::mainwindow

namespace quorvex::mainwindow {
namespace {

// Each bundled skin gives the other windows its colours: the ground is the
// skin's background, and every text colour reads on its ground.
TEST_F(AdapterTest, TheOtherWindowsTakeTheSkinsColoursReadably) {
    const QPalette before = QApplication::palette();
    QColor grounds[2];
    int k = 0;
    for (const char* skin : {"default", "slate"}) {
        SCOPED_TRACE(skin);
        window->LoadSkin(QString(QUORVEX_TEST_SOURCE_DIR "/skin/%1/%1.tsk").arg(skin));
        const QPalette p = QApplication::palette();
        EXPECT_EQ(p.color(QPalette::Window), window->SkinBackdrop());
        grounds[k++] = p.color(QPalette::Window);
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase}};
        for (const auto& [fore, ground] : pairs)
            EXPECT_GE(ContrastRatio(p.color(fore), p.color(ground)), 4.5) << fore;
        // Greyed text still shows.
        EXPECT_GE(ContrastRatio(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Base)),
                  1.5);
    }
    EXPECT_NE(grounds[0], grounds[1]);
    QApplication::setPalette(before);
}

// The pictures of the secondary windows and their tool buttons are drawn in
// the skin's colours: each stands out from the ground it sits on in both
// bundled skins, each window's icon is its own, and they change with the skin.
TEST_F(AdapterTest, OurIconsReadOnEachSkinAndFollowIt) {
    using platform::IconGlyph;
    const QPalette before = QApplication::palette();
    // The strongest contrast of the picture's opaque pixels against ground,
    // and how much of it they cover.
    auto measure = [](const QImage& image, const QColor& ground) {
        double best = 1;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 200) continue;
                ++opaque;
                best = std::max(best, ContrastRatio(c, ground));
            }
        return std::pair{best, opaque * 1.0 / (image.width() * image.height())};
    };
    const IconGlyph windowsGlyphs[] = {IconGlyph::Playlist, IconGlyph::Lyrics, IconGlyph::Equalizer,
                                       IconGlyph::Tags,     IconGlyph::Options, IconGlyph::Converter,
                                       IconGlyph::Jump,     IconGlyph::About};
    const IconGlyph toolGlyphs[] = {IconGlyph::ListA, IconGlyph::ListB, IconGlyph::ListC,
                                    IconGlyph::Cd, IconGlyph::Folder};
    QImage first[2];
    int k = 0;
    for (const char* skin : {"default", "slate"}) {
        SCOPED_TRACE(skin);
        window->LoadSkin(QString(QUORVEX_TEST_SOURCE_DIR "/skin/%1/%1.tsk").arg(skin));
        const QPalette p = QApplication::palette();
        for (IconGlyph g : toolGlyphs) {
            SCOPED_TRACE(static_cast<int>(g));
            const QImage picture = platform::ToolPicture(g, p).toImage();
            for (QPalette::ColorRole ground : {QPalette::Button, QPalette::Window}) {
                const auto [contrast, cover] = measure(picture, p.color(ground));
                EXPECT_GE(contrast, 3.0) << ground;
                EXPECT_GT(cover, 0.15);
            }
        }
        std::vector<QImage> icons;
        for (IconGlyph g : windowsGlyphs) {
            const QImage icon = platform::WindowIcon(g, p).pixmap(32).toImage();
            ASSERT_EQ(icon.size(), QSize(32, 32));
            for (const QImage& other : icons) EXPECT_NE(icon, other) << static_cast<int>(g);
            icons.push_back(icon);
        }
        first[k++] = icons.front();
    }
    EXPECT_NE(first[0], first[1]);
    QApplication::setPalette(before);
}

// On a dark skin the rims of check boxes and radio buttons stand out from
// the window; on a light one the desktop style's own rim is left alone.
TEST(SkinStyleTest, IndicatorRimsShowOnADarkSkin) {
    SkinStyle style;
    const QPalette dark = SkinPalette(QColor(0x16, 0x1b, 0x2d), QColor(0xff, 0x9a, 0x2e));
    const QColor ground = dark.color(QPalette::Window);
    QCheckBox box;
    QRadioButton radio;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{&box, &radio}) {
        SCOPED_TRACE(b->metaObject()->className());
        b->setStyle(&style);
        b->setPalette(dark);
        b->resize(40, 24);
        const QImage shot = b->grab().toImage();
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect r = style.subElementRect(b == &box ? QStyle::SE_CheckBoxIndicator
                                                       : QStyle::SE_RadioButtonIndicator,
                                             &opt, b);
        ASSERT_FALSE(r.isEmpty());
        // The strongest pixel along the indicator's left edge (its rim).
        double best = 1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.left() + 1; ++x)
                best = std::max(best, ContrastRatio(shot.pixelColor(x, y), ground));
        EXPECT_GE(best, 3.0);
    }
}

TEST(SkinPaletteTest, TextColourKeptWhenReadableElseBlackOrWhite) {
    const QPalette dark = SkinPalette(QColor(20, 24, 60), QColor(120, 200, 255));
    EXPECT_EQ(dark.color(QPalette::WindowText), QColor(120, 200, 255));
    const QPalette clash = SkinPalette(QColor(200, 200, 200), QColor(190, 190, 190));
    EXPECT_EQ(clash.color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(AverageColour(QImage()), QColor());
}

}  // namespace
}  // namespace quorvex::mainwindow
