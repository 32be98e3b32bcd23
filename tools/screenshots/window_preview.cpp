// Shows the skinned main window with every bundled skin in a few states
// and saves screenshots: OUT_DIR/main_<skin>_<state>.png. With a window
// system (xcb) the shot is taken from the screen, so the window's outline
// shows as the desktop sees it; elsewhere the widget draws itself.
// Usage: quorvex_window_preview OUT_DIR [HOLD_SECONDS]
// (skins from the program folder). With HOLD_SECONDS the default skin stays
// on screen that long afterwards, for a look or for input by other tools,
// and the window's final position is printed.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdio>

#include "app/entry.h"
#include "mainwindow/program_adapters.h"
#include "mainwindow/skin.h"
#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/program_folder.h"

using namespace quorvex::mainwindow;

namespace {

// A player standing still in a chosen state; operations do nothing.
class StillPlayer : public quorvex::player::Transport {
  public:
    int16_t PlayState() const override { return state; }
    int16_t PitchMode() const override { return 0; }
    void SetPitchMode(int16_t) override {}
    int16_t FileType() const override { return 3; }
    int32_t TrackLenSec() const override { return 245; }
    int32_t PlayPosSec() const override { return 83; }
    int16_t LyricsPresent() const override { return 0; }
    void SetTrackFromList(int16_t) override {}
    int16_t PlayMode() const override { return 2; }
    void SetPlayMode(int16_t) override {}
    bool HasTrack() const override { return true; }
    void PlayTrack() override {}
    void StopTrack() override {}
    void TogglePause() override {}
    void ToggleHighPitch() override {}
    void ToggleLowPitch() override {}
    void ToggleDoubleSpeed() override {}
    void NextTrack() override {}
    void PreviousTrack() override {}
    void SeekToPosition(double, double) override {}
    void DropFile(const QString&, bool) override {}
    void SetPitch(int32_t) override {}
    void SetStepPitch(int32_t, int32_t) override {}
    int16_t state = 0;
};

class PreviewHost : public MainWindowHost {
  public:
    bool OptionChecked(OptionControl c) const override {
        return c == OptionControl::Check7 && panelMode;
    }
    int VolumePercent() const override { return 70; }
    bool panelMode = false;
};

void Settle(int ms) {
    QTimer t;
    t.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&t, &QTimer::timeout, &loop, &QEventLoop::quit);
    t.start(ms);
    loop.exec();
}

bool Save(QWidget& w, const QString& path) {
    // The window manager may have placed the window itself: put it back.
    w.move(40, 40);
    Settle(400);
    QPixmap shot;
    if (QGuiApplication::platformName() == "xcb") {
        const QRect r = QRect(QPoint(40, 40), w.size()).adjusted(-8, -8, 8, 8);
        shot = w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    } else {
        shot = w.grab();
    }
    const bool ok = shot.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: quorvex_window_preview OUT_DIR [HOLD_SECONDS]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Under a window system a plain backdrop stands in for the desktop, so
    // the window's outline shows.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    if (QGuiApplication::platformName() == "xcb") {
        backdrop.setStyleSheet("background: #5f7f9f;");
        backdrop.setGeometry(backdrop.screen()->geometry());
        backdrop.show();
    }
    StillPlayer player;
    PreviewHost host;
    SkinnedMainWindow window(player, host);
    window.move(40, 40);
    window.BuildSkinMenu();
    QStringList skins = {"default"};
    skins << SkinMenuEntries(quorvex::platform::ProgramFile("skin"));
    bool ok = true;
    for (const QString& skin : skins) {
        const QString file = FirstSkinFile(quorvex::platform::ProgramFile("skin/" + skin + "/"));
        if (file.isEmpty()) continue;
        for (int panel = 0; panel < 2; ++panel) {
            host.panelMode = panel == 1;
            player.state = 0;
            window.LoadSkin(file);
            window.ClearDisplay();
            window.ShowStatus(0);
            window.ShowVersionText(false);
            window.show();
            if (panel == 1 && !window.Picture5()->isVisibleTo(&window)) continue;
            const QString prefix = out + "/main_" + skin + (panel ? "_panel" : "");
            ok = Save(window, prefix + "_stopped.png") && ok;

            player.state = 1;
            window.Panel().SetLabel(0, QString::fromUtf8("夜明けのテスト曲"));
            window.Panel().SetLabel(1, QString::fromUtf8("Quorvex アンサンブル"));
            window.Panel().SetLabel(3, "04:05");
            window.Panel().SetLabel(4, "192");
            window.Panel().SetLabel(5, "44.1");
            window.Panel().SetLabel(7, "MP3");
            window.Panel().SetLabel(8, "PROGRAM");
            window.ShowStatus(0);
            window.ShowTime(83);
            window.Timer3Tick();
            ok = Save(window, prefix + "_playing.png") && ok;
            if (panel == 0) {
                // The display in each kind of track.
                struct Kind {
                    const char* name;
                    std::array<const char*, 9> texts;
                };
                const Kind kinds[] = {
                    {"vbr", {"Blue Train", "The Samples", "-104:05", "104:05", "VBR", "44.1",
                             " PLAY⇒", "MP3", "REPEAT"}},
                    {"wave", {"WAVE PCM", "intro.wav", "00:07", "100:00", "1411", "44.1",
                              " PLAY↑", "WAV", "RANDOM"}},
                    {"48khz", {"Morning", "Band", "59:59", "59:59", "256", "48.0", "PAUSE",
                               "MP3", "PROGRAM"}},
                    {"midi", {"no title", "03 夜想曲.mid", "00:00", "03:10", "---", "---",
                              "PLAY", "MIDI", "SINGLE"}},
                    {"cd", {"no title", "Track02.cda", "12:34", "74:59", "1411", "44.1", "PLAY",
                            "CD-DA", "PROGRAM"}},
                };
                for (const Kind& k : kinds) {
                    for (int i = 0; i < 9; ++i) {
                        window.Panel().SetLabel(i, QString::fromUtf8(k.texts[i]));
                    }
                    ok = Save(window, prefix + "_" + k.name + ".png") && ok;
                }
                // A transport and a window button held down.
                window.cmdPicture(1)->SetDown(true);
                window.taskPicture(0)->SetDown(true);
                ok = Save(window, prefix + "_pressed.png") && ok;
                window.cmdPicture(1)->SetDown(false);
                window.taskPicture(0)->SetDown(false);
            }
        }
    }
    // The main menu as it pops up on the window.
    window.LoadSkin(FirstSkinFile(quorvex::platform::ProgramFile("skin/default/")));
    window.show();
    window.move(40, 40);
    Settle(300);
    window.MainMenu()->popup(QPoint(100, 60));
    Settle(300);
    if (QGuiApplication::platformName() == "xcb") {
        QPixmap shot = window.screen()->grabWindow(0, 0, 0, 480, 520);
        ok = shot.save(out + "/main_menu.png", "PNG") && ok;
    } else {
        ok = window.MainMenu()->grab().save(out + "/main_menu.png", "PNG") && ok;
    }
    window.MainMenu()->close();
    // The skin submenu with the skin in use marked, and the quality items.
    window.MenuMain(8)->setChecked(true);
    window.MainMenu()->popup(QPoint(100, 60));
    Settle(200);
    if (QMenu* skinMenu = window.MenuMain(2)->menu()) {
        window.MainMenu()->setActiveAction(window.MenuMain(2));
        skinMenu->popup(window.MainMenu()->geometry().topRight() + QPoint(0, 40));
        Settle(300);
        if (QGuiApplication::platformName() == "xcb") {
            ok = window.screen()->grabWindow(0, 0, 0, 560, 520).save(out + "/main_menu_skins.png",
                                                                    "PNG") &&
                 ok;
        }
        skinMenu->close();
    }
    window.MainMenu()->close();

    // Qt's own dialogs in the program's language, and the help message.
    quorvex::app::InstallQtTranslation(app, QLocale::c());
    {
        QMessageBox box(QMessageBox::Information, "Quorvex",
                        quorvex::mainwindow::HelpBrowserMissingText(
                            quorvex::platform::ProgramFile("Quorvex.html")),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.show();
        box.move(40, 40);
        Settle(400);
        ok = box.grab().save(out + "/dialog_help_message.png", "PNG") && ok;
        box.close();
        QFileDialog files(nullptr, QString::fromUtf8("ファイルを開く"),
                          quorvex::platform::ProgramFile(""));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.resize(560, 380);
        files.show();
        Settle(500);
        ok = files.grab().save(out + "/dialog_file.png", "PNG") && ok;
        files.close();
    }
    if (argc == 3) {
        window.move(40, 40);
        Settle(300);
        std::printf("holding at %d,%d\n", window.x(), window.y());
        std::fflush(stdout);
        Settle(static_cast<int>(QString::fromLocal8Bit(argv[2]).toDouble() * 1000));
        std::printf("position %d,%d\n", window.x(), window.y());
    }
    return ok ? 0 : 1;
}
