// Shows the equaliser window on the ROCK preset with the equaliser on, and
// with its "登録" pop-up open, and saves OUT_DIR/eq_rock.png and
// OUT_DIR/eq_register.png (from the screen under a window system).
// Usage: quorvex_equalizer_preview OUT_DIR   (libvbmp3.so beside the executable)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "platform/mci_media_control.h"
#include "platform/program_folder.h"
#include "platform/random_source.h"
#include "platform/vbmp3_decoder.h"
#include "player/main_view.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"
#include "sound/equalizer.h"
#include "sound/form_gra.h"
#include "tools/screenshots/preview_shots.h"

using namespace quorvex;

namespace {

using quorvex::shots::Settle;

bool Save(QWidget& w, const QRect& area, const QString& path) {
    QPixmap shot = QGuiApplication::platformName() == "xcb"
                       ? w.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       : w.grab();
    const bool ok = shot.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_equalizer_preview OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QString why;
    auto decoder = platform::Vbmp3Decoder::Load(
        QCoreApplication::applicationDirPath() + "/libvbmp3.so", &why);
    if (!decoder) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    decoder->init();
    platform::MciMediaControl mci;
    player::NullMainView view;
    settings::Options options;
    player::Player player(*decoder, mci, view, options);
    settings::InstallOptionHandlers(player);
    platform::RandomSource random;
    sound::Equalizer eq(player, random);
    sound::FormGra window(eq, options.FormGra, player.shared().AppClosing);
    // The settings' defaults: the five presets and flat sliders.
    settings::ReadSettings(player, QDir(out).filePath("no-such.ini"));

    QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    if (QGuiApplication::platformName() == "xcb") {
        backdrop.setStyleSheet("background: #5f7f9f;");
        backdrop.setGeometry(backdrop.screen()->geometry());
        backdrop.show();
    }
    eq.ClickEnable();
    eq.SelectPreset(1);
    window.move(40, 40);
    window.show();
    Settle(500);
    const QRect frame = window.frameGeometry().adjusted(-8, -8, 8, 8);
    bool ok = Save(window, frame, out + "/eq_rock.png");
    window.Command2()->click();
    Settle(400);
    ok = Save(window, frame.adjusted(0, 0, 0, 120), out + "/eq_register.png") && ok;
    window.menuPat()->close();
    decoder->free();
    return ok ? 0 : 1;
}
