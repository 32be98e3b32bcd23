// Shows the options window on each of its four pages, with the settings'
// defaults and with the analyser on and the rates turned up, and its format
// list; saves OUT_DIR/options_<page>.png and OUT_DIR/options_formats.png.
// Usage: quorvex_options_preview OUT_DIR   (libvbmp3.so beside the executable)
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMessageBox>
#include <cstdio>

#include "platform/mci_media_control.h"
#include "platform/shell.h"
#include "player/main_view.h"
#include "player/player.h"
#include "settings/form_opt.h"
#include "settings/option_handlers.h"
#include "settings/option_window_rules.h"
#include "settings/options.h"
#include "settings/settings_file.h"
#include "tools/screenshots/preview_decoder.h"
#include "tools/screenshots/preview_shots.h"

using namespace quorvex;

namespace {

class QuietShell : public platform::Shell {
  public:
    void messageBox(const QString&, const QString&, platform::MessageIcon) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString openFileDialog(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileDialog(const QString&, const QString&, const QString&) override { return {}; }
    QString folderDialog(const QString&, const QString&) override { return {}; }
    QString fontDialog(const QString&) override { return {}; }
    bool openUrl(const QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* const tool = "quorvex_options_preview";
    const QString out = shots::OutputFolder(argc, argv, tool);
    if (out.isEmpty()) return 2;
    auto decoder = shots::LoadDecoder(tool);
    if (!decoder) return 1;
    platform::MciMediaControl mci;
    player::NullMainView view;
    settings::Options options;
    player::Player player(*decoder, mci, view, options);
    settings::InstallOptionHandlers(player);
    QuietShell shell;
    settings::FormOpt window(options.FormOpt, shell, player.shared().AppClosing);
    settings::ReadSettings(player, QDir(out).filePath("no-such.ini"));

    QWidget backdrop;
    shots::ShowBackdrop(backdrop);
    window.show();
    std::printf("options window at %d dpi, font %s\n", window.logicalDpiY(),
                qPrintable(QFontInfo(window.font()).family()));
    const char* const names[4] = {"display", "lyrics", "playback", "extended"};
    bool ok = true;
    for (int k = 1; k <= 4; ++k) {
        window.ShowPage(k);
        ok = shots::Save(window, out + "/options_" + names[k - 1] + ".png") && ok;
    }
    // The widest texts the labels take, and a long folder.
    auto& fo = options.FormOpt;
    fo.Check2.setValue(1);
    fo.HScroll5.setValue(3);
    fo.HScroll1.setValue(5);
    fo.HScroll2.setValue(500);
    fo.HScroll8.setValue(5);
    fo.HScroll4.setValue(60);
    fo.Check14.setValue(1);
    fo.LyricsDir.setText(QStringLiteral("/home/user/音楽/歌詞ファイル/"));
    window.ShowPage(1);
    ok = shots::Save(window, out + "/options_display_widest.png") && ok;
    window.ShowPage(3);
    ok = shots::Save(window, out + "/options_playback_widest.png") && ok;
    window.ShowPage(4);
    ok = shots::Save(window, out + "/options_extended_check14.png") && ok;
    window.hide();

    QMessageBox box;
    box.setWindowTitle(settings::FormatListTitle());
    box.setText(settings::FormatListText());
    box.setIcon(QMessageBox::NoIcon);
    box.setFont(window.font());
    box.show();
    ok = shots::Save(box, out + "/options_formats.png") && ok;
    decoder->free();
    return ok ? 0 : 1;
}
