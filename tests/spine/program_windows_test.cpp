// The program with its real windows over the fake engines: the list file
// read at start sets the list position, a failed file leaves the lists
// (with the removal option) and the list file is written at exit only
// because of that.
#include "app/program_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/program.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/profile.h"
#include "playlist/cd_browser.h"
#include "playlist/jump_window.h"
#include "playlist/playlist_window.h"
#include "settings/form_opt.h"
#include "tags/form_tag.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

class ProgramWindowsTest : public ::testing::Test {
  protected:
    ProgramWindowsTest() {
        TestApp();
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        QFile::link(QStringLiteral(QUORVEX_TEST_BIN_DIR "/skin"), home.path() + "/skin");
        ini = home.path() + "/Quorvex.ini";
        listFile = home.path() + "/Quorvex.m3u";
    }
    ~ProgramWindowsTest() override { qunsetenv("QUORVEX_HOME"); }
    QString Track(const QString& name) {
        const QString path = home.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        decoder.tracks[path] = {};
        return path;
    }
    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A settings file with the default skin, the remembered track, and a
    // window of section at 1500, 750 twips.
    void WriteStart(const QString& track, const char* section) {
        platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
        platform::IniWriteString(ini, "Main", "FileName", track);
        platform::IniWriteString(ini, section, "X", "1500");
        platform::IniWriteString(ini, section, "Y", "750");
    }
    QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QString ini, listFile;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView startView;
    fakes::FakeShell shell;
};

TEST_F(ProgramWindowsTest, ListFileAtStartAndAfterARemovedRow) {
    const QString a = Track("a.mp3");
    const QString b = Track("b.mp3");
    const QString gone = home.path() + "/gone.mp3";
    WriteFile(listFile, ("#ListB\r\n" + a + "\r\n" + gone + "\r\n" + b + "\r\n").toUtf8());
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
    platform::IniWriteString(ini, "Main", "FileName", b);
    platform::IniWriteString(ini, "Option", "ListNo", "1");
    platform::IniWriteString(ini, "Option", "DelList", "1");
    const QString disc = home.path() + "/disc.cue";
    platform::IniWriteString(ini, "Option", "defCdDrv", disc);

    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({});
    auto& st = program.player().state();
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join('\n').toStdString();
    // The CD drive list is filled at start, with the remembered image chosen.
    playlist::CdBrowser* cd = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!cd) cd = w->findChild<playlist::CdBrowser*>();
    }
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->chosenDrive(), disc);
    EXPECT_EQ(st.ListPos[1], 2);
    EXPECT_EQ(st.CurrentFile, b);
    EXPECT_EQ(st.PlayState, player::kStopped);
    EXPECT_EQ(program.player().view().mainLabel(7), "MP3");  // the skinned window's labels
    EXPECT_EQ(startView.labels[7], "-----");
    program.player().PlayTrack();
    ASSERT_EQ(st.PlayState, player::kPlaying);
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().contains("／")) main = w;
    }
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "no title／b.mp3");
    program.player().StopTrack();

    // Unchanged lists: nothing written at exit.
    program.Unload();
    EXPECT_EQ(ReadFile(listFile),
              ("#ListB\r\n" + a + "\r\n" + gone + "\r\n" + b + "\r\n").toUtf8());

    // A second run plays the missing row: it leaves the list, which is
    // written at exit.
    fakes::FakeDecoder d2 = decoder;
    d2.calls.clear();
    app::Program second(d2, mci, startView);
    app::ProgramWindows windows2(second, shell);
    second.Load({gone, "/p"});
    EXPECT_EQ(second.player().state().PlayState, player::kError);
    EXPECT_TRUE(second.player().shared().ListChanged);
    second.Unload();
    EXPECT_EQ(ReadFile(listFile), ("#ListB\r\n" + a + "\r\n" + b + "\r\n").toUtf8());
}

TEST_F(ProgramWindowsTest, TagEditorFollowsTheLoadsWhileShown) {
    const QString a = Track("a.mp3");
    WriteStart(a, "Tag");
    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({});
    player::Hooks& hooks = program.player().hooks();
    auto* tag = qobject_cast<tags::FormTag*>(hooks.windows.Window(player::SecondaryWindow::Tag));
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->isVisible());
    EXPECT_EQ(tag->pos(), QPoint(100, 50));
    EXPECT_EQ(tag->editor().genres().size(), 256);
    // Shown from the main window: refreshed for the MP3 without a tag.
    tag->show();
    hooks.windows.RefreshStreamInfo();
    EXPECT_TRUE(tag->editor().form().addEnabled);
    // A failed load clears it; a load while hidden leaves it.
    program.player().state().CurrentFile = home.path() + "/gone.mp3";
    program.player().LoadTrack();
    EXPECT_FALSE(tag->editor().form().addEnabled);
    tag->hide();
    program.player().state().CurrentFile = a;
    program.player().LoadTrack();
    EXPECT_FALSE(tag->editor().form().addEnabled);
    tag->show();
    tag->move(200, 100);
    program.Unload();
    EXPECT_FALSE(tag->isVisible());
    EXPECT_EQ(platform::IniReadInt(ini, "Tag", "X", 0), 3000);
    EXPECT_EQ(platform::IniReadInt(ini, "Tag", "Y", 0), 1500);
}

// The playlist, jump and tag windows are built when first asked for: a
// session that never opens them writes their stored places back as read;
// one built later takes its place, the current list, the stay-on-top flag
// and passes its hot keys to the main window.
TEST_F(ProgramWindowsTest, WindowsBuiltOnFirstUseKeepTheirSettings) {
    const QString a = Track("a.mp3");
    WriteStart(a, "Tag");
    for (const char* key : {"X", "Y"}) platform::IniWriteString(ini, "List", key, "1500");
    platform::IniWriteString(ini, "List", "SX", "6000");
    platform::IniWriteString(ini, "List", "SY", "6750");
    platform::IniWriteString(ini, "Option", "ListNo", "2");
    using player::SecondaryWindow;
    const SecondaryWindow lazy[] = {SecondaryWindow::List, SecondaryWindow::Jump,
                                    SecondaryWindow::Tag};
    {
        app::Program program(decoder, mci, startView);
        app::ProgramWindows windows(program, shell);
        program.Load({});
        const player::WindowServices& services = program.player().hooks().windows;
        for (SecondaryWindow kind : lazy) EXPECT_EQ(services.Existing(kind), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<playlist::PlaylistWindow*>(w), nullptr);
            EXPECT_EQ(qobject_cast<tags::FormTag*>(w), nullptr);
        }
        program.Unload();
    }
    EXPECT_EQ(platform::IniReadInt(ini, "List", "X", 0), 1500);
    EXPECT_EQ(platform::IniReadInt(ini, "List", "SY", 0), 6750);
    EXPECT_EQ(platform::IniReadInt(ini, "List", "Show", -1), 0);
    EXPECT_EQ(platform::IniReadInt(ini, "Tag", "X", 0), 1500);
    EXPECT_EQ(platform::IniReadInt(ini, "Tag", "Y", 0), 750);

    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({});
    mainwindow::SkinnedMainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!main) main = qobject_cast<mainwindow::SkinnedMainWindow*>(w);
    }
    ASSERT_NE(main, nullptr);
    main->MenuMainClick(0);  // stay on top, before the windows exist
    ASSERT_TRUE(main->AlwaysOnTop());
    player::Hooks& hooks = program.player().hooks();
    auto* list =
        qobject_cast<playlist::PlaylistWindow*>(hooks.windows.Window(SecondaryWindow::List));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hooks.windows.Existing(SecondaryWindow::List), list);
    EXPECT_EQ(hooks.windows.Window(SecondaryWindow::List), list);  // built once
    EXPECT_EQ(list->size(), QSize(400, 450));
    EXPECT_EQ(list->currentView(), 3);  // list 2
    EXPECT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* jump = qobject_cast<playlist::JumpWindow*>(hooks.windows.Existing(SecondaryWindow::Jump));
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(jump->isVisible());
    emit list->jumpRequested();
    EXPECT_TRUE(jump->isVisible());
    jump->hide();
    list->show();
    QTest::keyPress(list, Qt::Key_Up, Qt::AltModifier);  // the main window's play key
    EXPECT_EQ(program.player().state().PlayState, player::kPlaying);
    QTest::keyRelease(list, Qt::Key_Up, Qt::AltModifier);
    program.player().StopTrack();

    auto* tag = qobject_cast<tags::FormTag*>(hooks.windows.Window(SecondaryWindow::Tag));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->pos(), QPoint(100, 50));
    EXPECT_EQ(tag->editor().genres().size(), 256);
    tag->move(200, 100);
    list->resize(420, 470);
    program.Unload();
    EXPECT_EQ(platform::IniReadInt(ini, "List", "SX", 0), 420 * 15);
    EXPECT_EQ(platform::IniReadInt(ini, "List", "SY", 0), 470 * 15);
    EXPECT_EQ(platform::IniReadInt(ini, "Tag", "X", 0), 3000);
}

// The options window from the main window: its menu item and window
// button show it where the settings put it, the menu items and the window's
// boxes are the same options, its hot keys reach the main window, and what
// it holds is written at exit.
TEST_F(ProgramWindowsTest, OptionsWindowFromTheMainWindow) {
    WriteStart(Track("a.mp3"), "Option");
    platform::IniWriteString(ini, "Option", "AnimeMode", "1");
    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({});
    player::Hooks& hooks = program.player().hooks();
    auto* opt = qobject_cast<settings::FormOpt*>(hooks.windows.Window(player::SecondaryWindow::Options));
    ASSERT_NE(opt, nullptr);
    mainwindow::SkinnedMainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!main) main = qobject_cast<mainwindow::SkinnedMainWindow*>(w);
    }
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(opt->isVisible());
    EXPECT_TRUE(opt->Check(1)->isChecked());

    main->MenuMainClick(13);  // "各種設定(&T)"
    ASSERT_TRUE(opt->isVisible());
    EXPECT_EQ(opt->pos(), QPoint(100, 50));
    main->MenuMainClick(4);  // title animation
    EXPECT_FALSE(opt->Check(1)->isChecked());
    EXPECT_FALSE(main->MenuMain(4)->isChecked());
    opt->Check(2)->click();
    EXPECT_TRUE(main->MenuMain(5)->isChecked());
    EXPECT_EQ(program.player().shared().AnalyzerFlags, 10);

    // Alt+Up in the options window plays; the release frees the latch.
    QTest::keyPress(opt->Check(2), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(program.player().state().PlayState, player::kPlaying);
    EXPECT_TRUE(program.player().shared().KeyLatch);
    QTest::keyRelease(opt->Check(2), Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(program.player().shared().KeyLatch);
    program.player().StopTrack();

    // Window button 1 hides it and shows it again.
    mainwindow::SkinButton* button = main->taskPicture(1);
    for (const bool shown : {false, true}) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(opt->isVisible(), shown);
    }
    opt->move(200, 100);
    program.Unload();
    EXPECT_FALSE(opt->isVisible());
    EXPECT_EQ(platform::IniReadInt(ini, "Option", "X", 0), 3000);
    EXPECT_EQ(platform::IniReadInt(ini, "Option", "AnimeMode", 1), 0);
    EXPECT_EQ(platform::IniReadInt(ini, "Option", "SpeanaMode", 0), 1);
}


// Every button of our windows says in Japanese what it does: a push or
// tool button, and a check or radio button without a caption of its own;
// and every secondary window has an icon of its own.
TEST_F(ProgramWindowsTest, EveryButtonHasAJapaneseTooltipAndEveryWindowItsIcon) {
    platform::IniWriteString(ini, "Main", "SkinName", home.path() + "/skin/default/default.tsk");
    app::Program program(decoder, mci, startView);
    app::ProgramWindows windows(program, shell);
    program.Load({});
    // Each window opened once, as a user would: some are built at first use.
    for (player::SecondaryWindow kind : player::kSecondaryWindows)
        if (QWidget* w = program.player().hooks().windows.Window(kind)) w->show();
    auto japanese = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    };
    int buttons = 0;
    QStringList bare;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isWindow() || top->inherits("QMenu")) continue;
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
            const bool captioned = !b->text().isEmpty() &&
                                   (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b));
            // Qt's own overflow arrows of a tool or menu bar.
            if (captioned || b->inherits("QToolBarExtension") || b->parent()->inherits("QMenuBar"))
                continue;
            ++buttons;
            if (!japanese(b->toolTip()))
                bare << top->windowTitle() + ": " + b->metaObject()->className() + " \"" +
                            b->text() + "\" tip \"" + b->toolTip() + '"';
        }
    }
    EXPECT_GT(buttons, 20);
    EXPECT_TRUE(bare.isEmpty()) << bare.join('\n').toStdString();
    // Each secondary window has an icon of its own.
    std::vector<QImage> icons;
    for (player::SecondaryWindow kind : player::kSecondaryWindows) {
        QWidget* w = program.player().hooks().windows.Window(kind);
        if (w == nullptr) continue;  // a dialog made when it opens
        const QImage icon = w->windowIcon().pixmap(32).toImage();
        EXPECT_FALSE(icon.isNull()) << w->windowTitle().toStdString();
        for (const QImage& other : icons) EXPECT_NE(icon, other) << w->windowTitle().toStdString();
        icons.push_back(icon);
    }
    EXPECT_GE(icons.size(), 5u);
    program.Unload();
}

}  // namespace
}  // namespace quorvex::testing
