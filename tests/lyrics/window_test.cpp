// The lyrics window and the skin panel over a player with scripted engines,
// attached as the program attaches them: arranging, automatic open and
// close, untimed text, the tick's drawing, the colour step, the layout,
// the line-count option and closing the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include "lyrics/form_lyrics.h"
#include "lyrics/lyrics_binding.h"
#include "mainwindow/skin_widgets.h"
#include "settings/option_handlers.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/lyrics/lyrics_fakes.h"
#include "tests/spine/test_app.h"

namespace quorvex::lyrics {
namespace {

class LyricsWindowTest : public ::testing::Test {
  protected:
    LyricsWindowTest() : player(decoder, mci, view, options) {
        settings::InstallOptionHandlers(player);
        player.hooks().player.LetEventsRun = [] {};
        QObject::connect(&player, &player::Player::menuCheckChanged, [this](int i, bool on) {
            if (i == 6) menuLyrics = on;
        });
        FormLyrics::MainWindow main;
        main.visible = [this] { return mainVisible; };
        main.alwaysOnTop = [] { return false; };
        main.lyricsPicture = &panel;
        window = std::make_unique<FormLyrics>(player, main);
        AttachLyricsWindow(player.hooks(), *window, player);
        panel.resize(340, 52);
        track = dir.path() + "/song.mp3";
        QFile(track).open(QIODevice::WriteOnly);
        fakes::FakeTrack mp3;
        mp3.fileType = 0;  // plain MPEG audio: type code 3
        decoder.tracks[track] = mp3;
        // The colours the settings reader applies at start (scheme 0).
        player.shared().LyricsColor[0] = -1;
        player.hooks().windows.StepLyricsColors();
    }
    void Load() {
        player.state().CurrentFile = track;
        player.LoadTrack();
    }
    void TimedLyrics() {
        decoder.acceptedFiles = {dir.path() + "/song.lrc"};
        decoder.fileTimed = true;
    }
    void UntimedLyrics(const QByteArray& text) {
        const QString path = dir.path() + "/song.txt";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        decoder.acceptedFiles = {path};
        decoder.fileTimed = false;
    }
    settings::OptionsWindow& fo() { return options.FormOpt; }
    QTimer& timer6() { return player.timers().Timer6; }
    int32_t HeightTwips() { return window->Geometry().height; }

    struct App {
        App() { testing::TestApp(); }
    } app;  // before the widgets
    QTemporaryDir dir;
    QString track;
    testing::LyricsDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    mainwindow::PicturePanel panel;
    std::unique_ptr<FormLyrics> window;
    bool mainVisible = true;
    bool menuLyrics = true;
};

TEST_F(LyricsWindowTest, TimedLyricsShowTheWindowAndTick) {
    TimedLyrics();
    Load();
    EXPECT_EQ(player.state().LyricsPresent, 1);
    EXPECT_EQ(view.labels[7], "MP3+W");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Picture7()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Text2()->isVisibleTo(window.get()));
    EXPECT_EQ(window->windowTitle(), "Quorvex - Lyrics");
    player.PlayTrack();
    EXPECT_TRUE(timer6().isActive());
    // The tick draws what the library reports.
    decoder.SetLine(5, "いまの行");
    player.hooks().ticks.Lyrics();
    ASSERT_EQ(window->LastDrawList().size(), 6u);
    EXPECT_EQ(window->LastDrawList()[2].text, "いまの行");
    // A line longer than the record's 128 bytes is drawn whole.
    QString sixty;
    for (int i = 0; i < 60; ++i) sixty += QChar(0x3042);
    decoder.SetLine(5, sixty.toUtf8());
    decoder.whole[5] = sixty.toUtf8();
    player.hooks().ticks.Lyrics();
    EXPECT_EQ(window->LastDrawList()[2].text, sixty);
    decoder.whole[5] = QByteArray();
    // Loading again does not double the mark.
    Load();
    EXPECT_EQ(view.labels[7], "MP3+W");
}

TEST_F(LyricsWindowTest, AutomaticOpenCloseNeverShowsAnEmptyWindow) {
    fo().Check11.setValue(1);
    Load();  // no lyrics
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(timer6().isActive());
    TimedLyrics();
    Load();
    EXPECT_TRUE(window->isVisible());
    decoder.acceptedFiles.clear();
    Load();
    EXPECT_FALSE(window->isVisible());
    player.PlayTrack();
    EXPECT_FALSE(timer6().isActive());
    // Unticking the option opens the (empty) window; ticking closes it.
    fo().Check11.setValue(0);
    EXPECT_TRUE(window->isVisible());
    fo().Check11.setValue(1);
    EXPECT_FALSE(window->isVisible());
    // Without automatic open/close the window stays open, cleared.
    fo().Check11.setValue(0);
    Load();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Text2()->toPlainText().isEmpty());
}

TEST_F(LyricsWindowTest, UntimedTextShowsInTheTextBoxWithoutTimer) {
    UntimedLyrics("一行目\n二行目");
    Load();
    EXPECT_EQ(player.state().LyricsPresent, 2);
    EXPECT_TRUE(window->Text2()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Picture7()->isVisibleTo(window.get()));
    ASSERT_EQ(window->Text2()->document()->blockCount(), 2);
    EXPECT_EQ(window->Text2()->document()->findBlockByNumber(1).text(), "二行目");
    player.PlayTrack();
    EXPECT_FALSE(timer6().isActive());
    // Stopping keeps the text.
    player.StopTrack();
    EXPECT_EQ(window->Text2()->document()->blockCount(), 2);
    // A failed load clears the display: the text goes with it.
    QFile::remove(track);
    Load();
    EXPECT_EQ(player.state().PlayState, player::kError);
    EXPECT_TRUE(window->Text2()->toPlainText().isEmpty());
}

TEST_F(LyricsWindowTest, HiddenMainWindowNeedsForce) {
    mainVisible = false;
    TimedLyrics();
    Load();
    EXPECT_FALSE(window->isVisible());
    player.hooks().windows.ArrangeLyrics(true);
    EXPECT_TRUE(window->isVisible());
    // Laid out although the main window is hidden.
    EXPECT_EQ(window->Picture7()->size(), window->size());
}

TEST_F(LyricsWindowTest, DefaultGeometryLayoutAndFont) {
    TimedLyrics();
    Load();
    const settings::WindowModel g = window->Geometry();
    EXPECT_EQ(g.width, 4500);
    EXPECT_EQ(g.height, 3000);
    EXPECT_EQ(window->Picture7()->size(), window->size());
    // Inner 173 pixels, 5 lines: s = 17, 12 points.
    EXPECT_EQ(window->WindowFont().pointSize(), 12);
    // Below the minimum the window grows to it.
    window->resize(window->width(), 40);
    EXPECT_EQ(HeightTwips(), 1905);
}

TEST_F(LyricsWindowTest, FirstOpeningGoesBesideTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 320, 128);
    FormLyrics::MainWindow main;
    main.window = &mainWindow;
    FormLyrics placed(player, main);
    // No remembered position: below the main window, left edges aligned.
    placed.ApplyGeometry({0, 0, 4500, 3000, false});
    EXPECT_EQ(placed.x(), mainWindow.frameGeometry().x());
    EXPECT_GE(placed.y(), mainWindow.frameGeometry().bottom());
    // A remembered position is kept.
    FormLyrics kept(player, main);
    kept.ApplyGeometry({3000, 4500, 4500, 3000, false});
    EXPECT_EQ(kept.pos(), QPoint(200, 300));
}

TEST_F(LyricsWindowTest, LineCountKeepsEachLinesHeight) {
    TimedLyrics();
    Load();
    window->resize(window->width(), 1905 / 15 - 27);
    ASSERT_EQ(HeightTwips(), 1905);
    fo().LineOption.select(3);
    EXPECT_EQ(player.shared().LyricsLine, 3);
    EXPECT_EQ(HeightTwips(), 1305);
    fo().LineOption.select(5);
    EXPECT_EQ(HeightTwips(), 1905);
    // Box mode: no rescaling either way, one line drawn.
    fo().LineOption.select(0);
    EXPECT_EQ(HeightTwips(), 1905);
    player.PlayTrack();
    player.hooks().ticks.Lyrics();
    ASSERT_EQ(window->LastDrawList().size(), 2u);
    EXPECT_EQ(window->LastDrawList()[0].rect.height(), window->Picture7()->height() - 1);
    fo().LineOption.select(5);
    EXPECT_EQ(HeightTwips(), 1905);
}

TEST_F(LyricsWindowTest, ColourStepWrapsToBlack) {
    player.shared().LyricsColor[0] = 6;
    window->StepLyricsColors();
    EXPECT_EQ(player.shared().LyricsColor[0], 7);
    EXPECT_EQ(ColorFromNumber(player.shared().LyricsColor[1]), qRgb(0, 0, 64));
    // A double-click on the picture steps too: 7 is followed by 0.
    emit window->Picture7()->doubleClicked(Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(player.shared().LyricsColor[0], 0);
    EXPECT_EQ(ColorFromNumber(player.shared().LyricsColor[2]), qRgb(255, 128, 255));
    EXPECT_EQ(window->Text2()->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(window->Text2()->palette().color(QPalette::Text), QColor(192, 192, 192));
    // Only the left button's double-click steps, on the picture and on the text box.
    emit window->Picture7()->doubleClicked(Qt::RightButton, QPoint(1, 1));
    emit window->Picture7()->doubleClicked(Qt::MiddleButton, QPoint(1, 1));
    EXPECT_EQ(player.shared().LyricsColor[0], 0);
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::LeftButton}) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), b, b,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(window->Text2()->viewport(), &dbl);
    }
    EXPECT_EQ(player.shared().LyricsColor[0], 1);
    player.shared().LyricsColor[0] = 7;
    window->StepLyricsColors();
    // The picture shows the background.
    const QImage shot = window->Picture7()->grab().toImage();
    EXPECT_EQ(shot.pixel(2, 2), qRgb(0, 0, 0));
}

TEST_F(LyricsWindowTest, ClosingTheWindowTurnsTheDisplayOff) {
    TimedLyrics();
    Load();
    player.PlayTrack();
    ASSERT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(fo().Check8.ticked());
    EXPECT_FALSE(menuLyrics);
    EXPECT_FALSE(timer6().isActive());
    // The menu item (Check8 ticked again) brings it back, ticking.
    fo().Check8.setValue(1);
    EXPECT_TRUE(menuLyrics);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(timer6().isActive());
    // While the program ends the close goes through.
    player.shared().AppClosing = true;
    player.hooks().shutdown.HideSecondaryWindows();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(options.FormLyrics.height, 3000);
    player.hooks().shutdown.UnloadSecondaryWindows();
    EXPECT_TRUE(fo().Check8.ticked());
}

TEST_F(LyricsWindowTest, PanelDrawsTheSkinsTwoColours) {
    player.shared().LyricsInWindow = false;
    player.shared().LyricsColor[3] = ColorNumber(qRgb(50, 60, 80));
    player.shared().LyricsColor[4] = ColorNumber(qRgb(200, 70, 40));
    TimedLyrics();
    Load();
    EXPECT_FALSE(window->isVisible());
    player.PlayTrack();
    EXPECT_TRUE(timer6().isActive());
    QFont f = panel.font();
    f.setPixelSize(20);
    panel.setFont(f);
    decoder.SetLine(5, "ここから始まる");
    decoder.SetLine(4, "ここから");
    player.hooks().ticks.Lyrics();
    ASSERT_EQ(window->LastDrawList().size(), 2u);
    auto count = [this](QRgb c) {
        int n = 0;
        const QImage& s = panel.Surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += s.pixel(x, y) == c;
        return n;
    };
    EXPECT_GT(count(qRgb(50, 60, 80)), 10);
    EXPECT_GT(count(qRgb(200, 70, 40)), 10);
    // Karaoke off: the whole line in the second colour.
    fo().Check10.setValue(1);
    EXPECT_EQ(window->LastDrawList().size(), 1u);
    EXPECT_EQ(count(qRgb(50, 60, 80)), 0);
    // Stopping clears the panel.
    player.StopTrack();
    EXPECT_EQ(count(qRgb(200, 70, 40)), 0);
    // No timed lyrics: the arranger clears it and stops the timer.
    decoder.acceptedFiles.clear();
    Load();
    EXPECT_FALSE(timer6().isActive());
}

TEST_F(LyricsWindowTest, LyricsOffMeansNoSearch) {
    fo().Check8.setValue(0);
    TimedLyrics();
    Load();
    EXPECT_EQ(player.state().LyricsPresent, 0);
    EXPECT_EQ(decoder.tried.size(), 0);
    EXPECT_FALSE(window->isVisible());
    // Ticking the option searches at once.
    fo().Check8.setValue(1);
    EXPECT_EQ(player.state().LyricsPresent, 1);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace quorvex::lyrics
