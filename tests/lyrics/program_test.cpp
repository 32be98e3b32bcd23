// The whole program with its real windows over scripted engines: the
// lyrics settings at start (geometry, colour scheme), a track with lyrics
// on the command line, keys from the lyrics window, the skin with a panel,
// and the settings written back at exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/program.h"
#include "app/program_windows.h"
#include "lyrics/form_lyrics.h"
#include "mainwindow/skin_widgets.h"
#include "platform/profile.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/lyrics/lyrics_fakes.h"
#include "tests/spine/test_app.h"

namespace quorvex::lyrics {
namespace {

class LyricsProgramTest : public ::testing::Test {
  protected:
    LyricsProgramTest() {
        testing::TestApp();
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        ini = home.path() + "/Quorvex.ini";
        track = home.path() + "/song.mp3";
        QFile(track).open(QIODevice::WriteOnly);
        decoder.tracks[track] = {};
        decoder.acceptedFiles = {home.path() + "/song.lrc"};
        decoder.fileTimed = true;
    }
    ~LyricsProgramTest() override { qunsetenv("QUORVEX_HOME"); }
    static FormLyrics* Window() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<FormLyrics*>(w)) return f;
        }
        return nullptr;
    }
    void Skin(const char* name) {
        platform::IniWriteString(ini, "Main", "SkinName",
                                 home.path() + "/skin/" + name + "/" + name + ".tsk");
    }

    QTemporaryDir home;
    QString ini, track;
    testing::LyricsDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
};

TEST_F(LyricsProgramTest, WindowFromTheSettingsAndBack) {
    Skin("default");
    platform::IniWriteString(ini, "Lyrics", "X", "1500");
    platform::IniWriteString(ini, "Lyrics", "Y", "750");
    platform::IniWriteString(ini, "Lyrics", "W", "6000");
    platform::IniWriteString(ini, "Lyrics", "H", "1305");
    platform::IniWriteString(ini, "Lyrics", "Color", "3");
    platform::IniWriteString(ini, "Option", "LyricsLine", "3");
    {
        app::Program program(decoder, mci, startView);
        app::ProgramWindows windows(program, shell);
        program.Load({track, "/p"});
        player::Player& p = program.player();
        FormLyrics* w = Window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(p.view().mainLabel(7), "MP3+W");
        EXPECT_TRUE(p.timers().Timer6.isActive());
        const settings::WindowModel g = w->Geometry();
        EXPECT_EQ(g.width, 6000);
        EXPECT_EQ(g.height, 1305);
        EXPECT_EQ(p.shared().LyricsColor[0], 3);
        EXPECT_EQ(ColorFromNumber(p.shared().LyricsColor[1]), qRgb(32, 0, 0));
        EXPECT_EQ(w->Text2()->palette().color(QPalette::Base), QColor(255, 192, 144));
        // A key pressed in the lyrics window reaches the main window's handler.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier);
        QApplication::sendEvent(w->Picture7(), &down);
        EXPECT_TRUE(p.shared().KeyLatch);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::AltModifier);
        QApplication::sendEvent(w->Picture7(), &up);
        EXPECT_FALSE(p.shared().KeyLatch);
        w->StepLyricsColors();
        program.Unload();
    }
    EXPECT_EQ(platform::IniReadString(ini, "Lyrics", "W", ""), "6000");
    EXPECT_EQ(platform::IniReadString(ini, "Lyrics", "H", ""), "1305");
    EXPECT_EQ(platform::IniReadString(ini, "Lyrics", "Color", ""), "4");
}

TEST_F(LyricsProgramTest, SkinWithAPanelKeepsTheWindowHidden) {
    Skin("slate");
    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({track, "/p"});
    player::Player& p = program.player();
    EXPECT_FALSE(p.shared().LyricsInWindow);
    FormLyrics* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(p.timers().Timer6.isActive());
    decoder.SetLine(5, "ここから始まる");
    p.hooks().ticks.Lyrics();
    ASSERT_EQ(w->LastDrawList().size(), 2u);
    EXPECT_EQ(w->LastDrawList()[0].text, "ここから始まる");
    EXPECT_EQ(w->LastDrawList()[0].rect.size(), QSize(340, 52));  // the skin's panel
    program.Unload();
}

}  // namespace
}  // namespace quorvex::lyrics
