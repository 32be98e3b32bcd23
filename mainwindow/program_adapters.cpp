#include "mainwindow/program_adapters.h"

#include <QAction>
#include <QApplication>

#include "mainwindow/skin_palette.h"
#include "mainwindow/skin_style.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/canvas_widget.h"
#include "platform/shell.h"
#include "platform/skin_icons.h"
#include "platform/window_placement.h"
#include "player/player.h"

namespace quorvex::mainwindow {

int16_t HostAdapter::TitleMode() const { return p_.shared().TitleMode; }
void HostAdapter::SetTitleMode(int16_t mode) { p_.shared().TitleMode = mode; }
int16_t HostAdapter::TimeMode() const { return p_.shared().TimeMode; }
void HostAdapter::SetTimeMode(int16_t mode) { p_.shared().TimeMode = mode; }
int16_t HostAdapter::ViewType() const { return p_.shared().ViewType; }
void HostAdapter::SetViewType(int16_t type) { p_.shared().ViewType = type; }
bool HostAdapter::ListWindowShown() const { return p_.shared().ListWindowShown; }
void HostAdapter::SetListWindowShown(bool shown) { p_.shared().ListWindowShown = shown; }
int HostAdapter::VolumePercent() const { return p_.shared().VolumePercent; }
void HostAdapter::SetSkinName(const QString& path) { p_.shared().SkinName = path; }
QString HostAdapter::SkinName() const { return p_.shared().SkinName; }
bool HostAdapter::LyricsInWindow() const { return p_.shared().LyricsInWindow; }
void HostAdapter::SetLyricsInWindow(bool inWindow) { p_.shared().LyricsInWindow = inWindow; }
void HostAdapter::SetLyricsColor(int index, QColor colour) {
    if (index >= 0 && index < static_cast<int>(p_.shared().LyricsColor.size()))
        // Colour numbers as the settings hold them: red + 256 green + 65536 blue.
        p_.shared().LyricsColor[index] = colour.red() | colour.green() << 8 | colour.blue() << 16;
}
bool HostAdapter::ButtonBusy() const { return p_.shared().ButtonBusy; }
void HostAdapter::SetButtonBusy(bool busy) { p_.shared().ButtonBusy = busy; }
bool HostAdapter::KeyLatch() const { return p_.shared().KeyLatch; }
void HostAdapter::SetKeyLatch(bool latched) { p_.shared().KeyLatch = latched; }

QTimer* HostAdapter::Timer(int n) const {
    player::PlayerTimers& t = p_.timers();
    QTimer* timers[] = {&t.Timer1, &t.Timer2, &t.Timer3, &t.Timer4,
                        &t.Timer5, &t.Timer6, &t.Timer7};
    return n >= 1 && n <= 7 ? timers[n - 1] : nullptr;
}
bool HostAdapter::TimerActive(int n) const {
    QTimer* t = Timer(n);
    return t != nullptr && t->isActive();
}
void HostAdapter::SetTimerActive(int n, bool on) {
    if (QTimer* t = Timer(n)) {
        if (on && !t->isActive()) t->start();
        if (!on) t->stop();
    }
}

namespace {
settings::CheckBox* Box(settings::OptionsWindow& fo, OptionControl c) {
    switch (c) {
        case OptionControl::Check1:
            return &fo.Check1;
        case OptionControl::Check2:
            return &fo.Check2;
        case OptionControl::Check7:
            return &fo.Check7;
        case OptionControl::Check8:
            return &fo.Check8;
        case OptionControl::Check11:
            return &fo.Check11;
        default:
            return nullptr;
    }
}
int LineIndex(OptionControl c) {
    switch (c) {
        case OptionControl::LineOption1:
            return 1;
        case OptionControl::LineOption3:
            return 3;
        case OptionControl::LineOption5:
            return 5;
        default:
            return -1;
    }
}
platform::IconGlyph WindowGlyph(player::SecondaryWindow kind) {
    using player::SecondaryWindow;
    using platform::IconGlyph;
    switch (kind) {
        case SecondaryWindow::List: return IconGlyph::Playlist;
        case SecondaryWindow::Lyrics: return IconGlyph::Lyrics;
        case SecondaryWindow::Options: return IconGlyph::Options;
        case SecondaryWindow::Equalizer: return IconGlyph::Equalizer;
        case SecondaryWindow::Tag: return IconGlyph::Tags;
        case SecondaryWindow::Converter: return IconGlyph::Converter;
        case SecondaryWindow::Jump: return IconGlyph::Jump;
        case SecondaryWindow::About: break;
    }
    return IconGlyph::About;
}

}  // namespace

bool HostAdapter::OptionChecked(OptionControl c) const {
    settings::CheckBox* b = Box(p_.options().FormOpt, c);
    return b != nullptr && b->ticked();
}
void HostAdapter::ClickOption(OptionControl c) {
    if (settings::CheckBox* b = Box(p_.options().FormOpt, c)) b->click();
}
void HostAdapter::SetOptionChecked(OptionControl c, bool checked) {
    if (settings::CheckBox* b = Box(p_.options().FormOpt, c)) b->setValue(checked ? 1 : 0);
}
void HostAdapter::SetOptionEnabled(OptionControl c, bool enabled) {
    settings::OptionsWindow& fo = p_.options().FormOpt;
    if (settings::CheckBox* b = Box(fo, c))
        b->setEnabled(enabled);
    else if (LineIndex(c) >= 0)
        fo.LineOption.setEnabled(LineIndex(c), enabled);
}
void HostAdapter::SelectQuality(int i) { p_.options().FormOpt.hukaOption.select(i); }

QWidget* HostAdapter::Window(SecondaryWindow w) const {
    return p_.hooks().windows.Window(w);
}
QWidget* HostAdapter::ExistingWindow(SecondaryWindow w) const {
    return p_.hooks().windows.Existing(w);
}
void HostAdapter::ShowModal(SecondaryWindow w) {
    p_.hooks().windows.ShowModal(w);
}
void HostAdapter::RefreshStreamInfo() {
    p_.hooks().windows.RefreshStreamInfo();
}
void HostAdapter::ArrangeLyrics(bool force) {
    p_.hooks().windows.ArrangeLyrics(force);
}
void HostAdapter::ClearLyricsWindow() {
    p_.hooks().windows.ClearLyricsWindow();
}
void HostAdapter::MinimiseToTray() {
    p_.hooks().windows.MinimiseToTray();
}
void HostAdapter::RestoreFromTray() {
    p_.hooks().windows.RestoreFromTray();
}
void HostAdapter::RemoveTrayIcon() {
    p_.hooks().windows.RemoveTrayIcon();
}

void HostAdapter::CriticalMessage(const QString& text) {
    shell_.messageBox(text, "Quorvex", platform::MessageIcon::Critical);
}
void HostAdapter::OpenHelpPage(const QString& path) {
    if (shell_.openUrl(path)) return;
    shell_.messageBox(HelpBrowserMissingText(path), "Quorvex", platform::MessageIcon::Information);
}

QString HelpBrowserMissingText(const QString& path) {
    return QString::fromUtf8("ヘルプを表示するブラウザを起動できません") + '\n' + path;
}

QString MediaDialogFilter(const QString& patterns) {
    QStringList globs;
    for (const QString& g : patterns.split(';', Qt::SkipEmptyParts)) globs << g.trimmed();
    return QString::fromUtf8("音楽ファイル (%1);;すべてのファイル (*)").arg(globs.join(' '));
}

QString HostAdapter::ChooseFileToOpen() {
    const QString filter = MediaDialogFilter(QString::fromUtf8(player::kMediaFilter));
    return shell_.openFileDialog(QString::fromUtf8("ファイルを開く"), p_.shared().CurDir, filter);
}

void MainViewAdapter::setMainLabel(int index, const QString& text) {
    w_.Panel().SetLabel(index, text);
}
QString MainViewAdapter::mainLabel(int index) const { return w_.Panel().Label(index); }
void MainViewAdapter::setMainLabelItalic(int index, bool italic) {
    w_.Panel().SetItalic(index, italic);
}
void MainViewAdapter::drawSeekBar(int32_t positionSec, int32_t lengthSec) {
    w_.Panel().DrawSeekBar(positionSec, lengthSec);
}
bool MainViewAdapter::isVisualizationVisible() const { return w_.Picture1()->isVisibleTo(&w_); }
void MainViewAdapter::clearVisualization() {
    w_.Picture1Canvas().Clear();
    w_.Picture1Canvas().Refresh();
}
bool MainViewAdapter::isWindowShown() const { return w_.isVisible(); }
QPoint MainViewAdapter::windowPosition() const { return w_.pos(); }
void MainViewAdapter::moveWindow(const QPoint& topLeft) {
    // A position on a monitor that is gone comes back onto a screen.
    const platform::Rect placed = platform::BringOntoScreens(
        {topLeft.x(), topLeft.y(), w_.width(), w_.height()}, platform::AvailableScreens());
    w_.move(placed.x, placed.y);
}

void GiveWindowIcon(player::SecondaryWindow kind, QWidget* w) {
    if (w) w->setWindowIcon(platform::WindowIcon(WindowGlyph(kind), QApplication::palette()));
}

void AttachMainWindow(player::Hooks& hooks, player::Player& player, SkinnedMainWindow& window,
                      MainViewAdapter& view) {
    player.setView(view);
    player::StartupSteps& start = hooks.startup;
    start.LoadSkin = [&player, &window] { window.LoadSkin(player.shared().SkinName); };
    start.BuildSkinMenu = [&window] { window.BuildSkinMenu(); };
    start.ShowMainWindow = [&window] { window.show(); };
    platform::AttachDocking(window);  // the docked windows move with it
    UseSkinStyle();                   // small controls' rims show on any skin
    // The other windows, dialogs and menus take their colours from the skin,
    // and the secondary windows icons of their own in those colours.
    QObject::connect(&window, &SkinnedMainWindow::skinLoaded, &window, [&window, &hooks] {
        QApplication::setPalette(SkinPalette(window.SkinBackdrop(), window.SkinTitleColour()));
        for (player::SecondaryWindow kind : player::kSecondaryWindows)
            GiveWindowIcon(kind, hooks.windows.Existing(kind));
    });
    start.SetWindowOrder = [&window] { SetWindowOrder(&window, 1); };
    // As the skin's tray button (AttachTray sets the service).
    start.StartInTray = [&hooks] { hooks.windows.MinimiseToTray(); };
    hooks.shutdown.HideMainWindow = [&window] { window.hide(); };
    hooks.ticks.TitleAnimation = [&window] { window.Timer3Tick(); };
    using player::Player;
    QObject::connect(&player, &Player::menuCheckChanged, &window, [&window](int index, bool on) {
        if (QAction* a = window.MenuMain(index)) a->setChecked(on);
    });
    QObject::connect(&player, &Player::menuEnabledChanged, &window, [&window](int index, bool on) {
        if (QAction* a = window.MenuMain(index)) a->setEnabled(on);
    });
    // The caption (the task bar's text) follows the track; AttachTray adds
    // the tray tip.
    QObject::connect(&player, &Player::trackTitleChanged, &window,
                     [&window](const QString& title, const QString& artist) {
                         window.setWindowTitle(title.isEmpty() && artist.isEmpty()
                                                   ? QStringLiteral("Quorvex")
                                                   : title + QStringLiteral("／") + artist);
                     });
    settings::OptionsWindow& fo = player.options().FormOpt;
    settings::CheckBox& check7 = fo.Check7;
    check7.onClick = [&window, &check7] { window.ApplyPanelMode(check7.ticked()); };
    // The mirrored marks start from the options as they stand; from now on
    // the options' handlers keep them in step (a value read that equals the
    // current one runs no handler, so the marks must not wait for one).
    window.MenuMain(1)->setChecked(check7.ticked());
    window.MenuMain(4)->setChecked(fo.Check1.ticked());
    window.MenuMain(5)->setChecked(fo.Check2.ticked());
    window.MenuMain(6)->setChecked(fo.Check8.ticked());
    for (int k = 0; k < 3; ++k) window.MenuMain(8 + k)->setChecked(fo.hukaOption.selected() == k);
    window.MenuMain(11)->setEnabled(fo.hukaOption.selected() == 0);
}

}  // namespace quorvex::mainwindow
