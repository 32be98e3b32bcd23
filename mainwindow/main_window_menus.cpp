// FormTop's menus: the main pop-up menu(0) with menuMain(0..18) and the
// skin submenu, and the tray menu(1) with menuTray(0..7).
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "mainwindow/skinned_main_window.h"

namespace quorvex::mainwindow {

namespace {
const char* const kMainCaptions[19] = {
    "常に手前に表示(&T)",
    "操作パネルモード(&P)",
    "スキンの変更(&S)",
    "-",
    "タイトルアニメーション(&A)",
    "オシロ・スペアナ表示(&O)",
    "歌詞表示(&W)",
    "-",
    "高音質(&H)",
    "中音質(&M)",
    "低音質(&L)",
    "グライコ(&G)",
    "-",
    "各種設定(&T)",
    "タグ情報(&I)",
    "ファイル変換(&C)",
    "バージョン情報(&V)",
    "-",
    "Quorvexの終了(&Q)",
};
const char* const kTrayCaptions[8] = {
    "ﾒｲﾝ画面を表示", "-", "再生", "停止", "次の曲", "前の曲", "-", "Quorvexの終了",
};
// Items that carry a check mark.
bool Checkable(int i) { return i == 0 || i == 1 || (i >= 4 && i <= 6) || (i >= 8 && i <= 10); }
}  // namespace

void SkinnedMainWindow::CreateMenus() {
    menu0_ = new QMenu("Main", this);
    openFile_ = menu0_->addAction(QString::fromUtf8("ファイルを開く(&F)..."));
    openFile_->setShortcut(QKeySequence::Open);
    openFile_->setShortcutContext(Qt::WindowShortcut);
    addAction(openFile_);  // Ctrl+O while the menu is closed
    connect(openFile_, &QAction::triggered, this, &SkinnedMainWindow::OpenFileClicked);
    jump_ = menu0_->addAction(QString::fromUtf8("曲へジャンプ(&J)..."));
    jump_->setShortcut(QKeySequence(Qt::Key_J));
    jump_->setShortcutContext(Qt::WindowShortcut);
    addAction(jump_);  // J while the menu is closed
    connect(jump_, &QAction::triggered, this, &SkinnedMainWindow::JumpClicked);
    menu0_->addSeparator();
    // The quality items and the skins are one of several: radio marks.
    auto* quality = new QActionGroup(menu0_);
    quality->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < 19; ++i) {
        const QString caption = QString::fromUtf8(kMainCaptions[i]);
        if (caption == "-") {
            menuMain_[i] = menu0_->addSeparator();
            continue;
        }
        if (i == 2) {
            skinMenu_ = menu0_->addMenu(caption);
            menuMain_[i] = skinMenu_->menuAction();
            skinGroup_ = new QActionGroup(skinMenu_);
            skinGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            QAction* def = skinMenu_->addAction("Default");
            def->setCheckable(true);
            skinGroup_->addAction(def);
            connect(def, &QAction::triggered, this, [this] { SkinNameClick(0); });
            skinName_.push_back(def);
            continue;
        }
        QAction* a = menu0_->addAction(caption);
        a->setCheckable(Checkable(i));
        if (i >= 8 && i <= 10) quality->addAction(a);
        connect(a, &QAction::triggered, this, [this, a, i] {
            // Qt has toggled a checkable item already; the click handler
            // decides the mark itself.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            MenuMainClick(i);
        });
        menuMain_[i] = a;
    }
    menu1_ = new QMenu("Tray", this);
    for (int i = 0; i < 8; ++i) {
        const QString caption = QString::fromUtf8(kTrayCaptions[i]);
        if (caption == "-") {
            menuTray_[i] = menu1_->addSeparator();
            continue;
        }
        QAction* a = menu1_->addAction(caption);
        connect(a, &QAction::triggered, this, [this, i] { MenuTrayClick(i); });
        menuTray_[i] = a;
    }
}

void SkinnedMainWindow::OpenFileClicked() {
    if (player_.PlayState() >= 6) return;
    const QString path = host_.ChooseFileToOpen();
    if (!path.isEmpty()) player_.DropFile(path, false);
}

void SkinnedMainWindow::JumpClicked() {
    if (player_.PlayState() >= 6) return;
    QWidget* jump = host_.Window(SecondaryWindow::Jump);
    if (jump == nullptr) return;
    ShowWithWindowOrder(jump);
    jump->raise();
    jump->activateWindow();
}

void SkinnedMainWindow::PopupMainMenu(QPoint global) {
    if (player_.PlayState() < 6) menu0_->popup(global);
}

QAction* SkinnedMainWindow::MenuMain(int index) const {
    return index >= 0 && index < 19 ? menuMain_[index] : nullptr;
}

QAction* SkinnedMainWindow::MenuTray(int index) const {
    return index >= 0 && index < 8 ? menuTray_[index] : nullptr;
}

bool SkinnedMainWindow::AlwaysOnTop() const { return menuMain_[0]->isChecked(); }

void SkinnedMainWindow::ShowWithWindowOrder(QWidget* window) {
    if (window == nullptr) return;
    window->show();
    if (AlwaysOnTop()) host_.SetWindowOrder(window, 0);
}

bool SkinnedMainWindow::LyricsWindowInUse() const {
    return host_.OptionChecked(OptionControl::Check8) && host_.LyricsInWindow() &&
           (!host_.OptionChecked(OptionControl::Check11) || player_.LyricsPresent() > 0);
}

void SkinnedMainWindow::AlwaysOnTopClicked() {
    const bool on = !menuMain_[0]->isChecked();
    menuMain_[0]->setChecked(on);
    const int16_t mode = on ? 0 : 2;
    // In order: the playlist window when shown, the lyrics window when in
    // use, every other window that is visible, then the main window. The
    // hidden windows take the flag without being shown, so whichever way
    // one is shown later it stands where the item says.
    // A window not built yet takes the flag when it is built.
    for (SecondaryWindow kind : player::kSecondaryWindows) {
        QWidget* window = host_.ExistingWindow(kind);
        if (window == nullptr) continue;
        bool order = window->isVisible();
        if (kind == SecondaryWindow::List) order = order || host_.ListWindowShown();
        if (kind == SecondaryWindow::Lyrics) order = order || LyricsWindowInUse();
        if (order) {
            host_.SetWindowOrder(window, mode);
        } else {
            window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        }
    }
    host_.SetWindowOrder(this, mode);
}

void SkinnedMainWindow::StartConverter() {
    if (AlwaysOnTop()) AlwaysOnTopClicked();
    host_.ShowModal(SecondaryWindow::Converter);
}

void SkinnedMainWindow::MenuMainClick(int index) {
    if (index < 0 || index >= 19) return;
    auto showIfHidden = [this](SecondaryWindow w) {
        QWidget* window = host_.Window(w);
        if (window == nullptr || window->isVisible()) return false;
        ShowWithWindowOrder(window);
        return true;
    };
    switch (index) {
        case 0:
            AlwaysOnTopClicked();
            break;
        case 1:
            host_.ClickOption(OptionControl::Check7);
            break;
        case 4:
            host_.ClickOption(OptionControl::Check1);
            break;
        case 5:
            host_.ClickOption(OptionControl::Check2);
            break;
        case 6:
            host_.ClickOption(OptionControl::Check8);
            break;
        case 8:
        case 9:
        case 10:
            host_.SelectQuality(index - 8);
            break;
        case 11:
            showIfHidden(SecondaryWindow::Equalizer);
            break;
        case 13:
            showIfHidden(SecondaryWindow::Options);
            break;
        case 14:
            if (showIfHidden(SecondaryWindow::Tag)) host_.RefreshStreamInfo();
            break;
        case 15:
            StartConverter();
            break;
        case 16:
            host_.ShowModal(SecondaryWindow::About);
            break;
        case 18:
            close();
            break;
        default:
            break;
    }
}

void SkinnedMainWindow::MenuTrayClick(int index) {
    switch (index) {
        case 0:
            host_.RestoreFromTray();
            break;
        case 2:
            player_.Play();
            break;
        case 3:
            player_.Stop();
            break;
        case 4:
            player_.Next();
            break;
        case 5:
            player_.Previous();
            break;
        case 7:
            host_.RemoveTrayIcon();
            close();
            break;
        default:
            break;
    }
}

}  // namespace quorvex::mainwindow
