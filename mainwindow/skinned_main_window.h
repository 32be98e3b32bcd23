// FormTop: the frameless skinned main window. The skin (Skin, LoadSkin)
// places its labels, buttons and pictures; the display panel holds the
// texts; the handlers turn buttons, gestures, label clicks, hot keys and
// menus into the player's commands (player::Transport) and MainWindowHost.
#pragma once

#include <QImage>
#include <QSet>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>

#include "mainwindow/display_panel.h"
#include "mainwindow/input_rules.h"
#include "mainwindow/skin_bars.h"
#include "mainwindow/main_window_host.h"
#include "player/transport.h"
#include "mainwindow/skin.h"
#include "platform/canvas.h"

class QAction;
class QActionGroup;
class QMenu;

namespace quorvex::platform {
class CanvasWidget;
}

namespace quorvex::mainwindow {

class PicturePanel;
class SkinButton;
class SkinTextLabel;

class SkinnedMainWindow : public QWidget {
    Q_OBJECT
  public:
    SkinnedMainWindow(player::Transport& player, MainWindowHost& host, QWidget* parent = nullptr);
    ~SkinnedMainWindow() override;

    // Loads the skin file at path (ChooseSkinFile picks it): the layout,
    // pictures, region and the skin name in the settings.
    void LoadSkin(const QString& path, SkinRequest request = SkinRequest::Start);
    void BuildSkinMenu();
    // The skin submenu's radio mark on the skin in use (its folder's name).
    void MarkSkinInUse();
    void SkinNameClick(int index);
    const SkinLayout& Layout() const { return layout_; }

    // Display panel.
    DisplayPanel& Panel() { return panel_; }
    void ShowStatus(int16_t state) { panel_.ShowStatus(state); }
    void ShowTime(int32_t seconds) { panel_.ShowTime(seconds); }
    void ClearDisplay() { panel_.ClearDisplay(); }
    void Timer3Tick() { panel_.Timer3Tick(); }
    void Timer4Tick() { panel_.Timer4Tick(); }
    // The version text in mainLabel(0), in its start-up or error form.
    void ShowVersionText(bool afterError);

    // The window part of the control-panel check box's handler.
    void ApplyPanelMode(bool on);
    // Volume bar at a percentage: the top rows of the fill picture copied
    // to the bottom of the bar.
    void DrawVolumeBar(int percent);

    // Transport lock, released by the playback error path too.
    bool ButtonBusy() const { return host_.ButtonBusy(); }
    void SetButtonBusy(bool busy) { host_.SetButtonBusy(busy); }
    bool KeyLatch() const { return host_.KeyLatch(); }
    // The hot-key handler; key is 37..40 for the arrows, shift 1/2/4.
    void HandleKeyDown(int key, int shift);
    void HandleKeyUp() { host_.SetKeyLatch(false); }
    // Passes a secondary window's key presses to the hot-key handler and
    // clears the latch on its key releases.
    void ForwardKeysFrom(QWidget* window);

    // Menus: menu(0) "Main" with menuMain(0..18), the skinName submenu,
    // menu(1) "Tray" with menuTray(0..7).
    QMenu* MainMenu() const { return menu0_; }
    QMenu* TrayMenu() const { return menu1_; }
    QAction* MenuMain(int index) const;
    QAction* MenuTray(int index) const;
    QAction* SkinNameItem(int index) const;
    int SkinNameCount() const { return skinName_.size(); }
    void MenuMainClick(int index);
    void MenuTrayClick(int index);
    // "ファイルを開く(&F)..." (Ctrl+O), above menuMain(0): the chosen file
    // goes where a drop on the window background goes.
    QAction* OpenFileItem() const { return openFile_; }
    void OpenFileClicked();
    // "曲へジャンプ(&J)..." (J), below it: the jump window over the current list.
    QAction* JumpItem() const { return jump_; }
    void JumpClicked();
    // The main menu at a screen point, unless playback is being converted.
    void PopupMainMenu(QPoint global);
    bool AlwaysOnTop() const;
    // The lyrics window is in use: lyrics display on, shown in its own
    // window, and either always open or lyrics present.
    bool LyricsWindowInUse() const;

    // Controls, for the other parts of the program and for tests.
    SkinTextLabel* mainLabel(int i) const;
    SkinButton* cmdPicture(int i) const;
    SkinButton* taskPicture(int i) const;
    // The visualization display: an 85 x 30 canvas shown 1:1.
    platform::CanvasWidget* Picture1() const { return picture1_; }
    platform::Canvas& Picture1Canvas() { return picture1Canvas_; }
    PicturePanel* Picture5() const { return picture5_; }    // control panel
    SeekBar* Picture6() const { return picture6_; }      // seek bar
    VolumeBar* Picture10() const { return picture10_; }  // volume bar
    PicturePanel* LyricsPicture() const { return lyricsPicture_; }
    // The cover art, shown where the skin has an art rectangle.
    ArtPanel* ArtPicture() const { return art_; }
    void ShowArt(const QImage& image);
    const QImage& Picture8() const { return picture8_; }
    const QImage& Picture11() const { return picture11_; }

    // The skin's colours for the other windows' look: its background
    // picture's average (the background colour without one) and the title's
    // text colour.
    QColor SkinBackdrop() const;
    QColor SkinTitleColour() const;

  signals:
    // The window was closed (the program's unload sequence follows).
    void closed();
    // A skin was loaded (its colours may have changed).
    void skinLoaded();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    // Hands the move to the window manager, which then follows the pointer
    // until the button is released; false where there is none to take it.
    virtual bool StartSystemMove();

  private:
    class Environment;

    void CreateControls();
    void CreateMenus();
    void ApplyLayout(const SkinLayout& s);
    void LoadPictures(const QString& folder);
    void ShapeWindow(const SkinChoice& choice);
    void RedrawSeekBar();
    void SyncPosition(QPoint globalPos, QPoint windowPos);
    void ClearPicture1();
    void ApplyLabelFont(int i);

    void cmdPicture_MouseDown(int i, Qt::MouseButton button);
    void cmdPicture_MouseUp(int i, Qt::MouseButton button, QPoint pos);
    void taskPicture_MouseDown(int i, Qt::MouseButton button);
    void taskPicture_MouseUp(int i, Qt::MouseButton button, QPoint pos);
    void Picture5_MouseDown(Qt::MouseButton button, QPoint pos);
    void Picture5_MouseUp(Qt::MouseButton button, QPoint pos);
    void Picture1_MouseUp(Qt::MouseButton button);
    void mainLabel_DblClick(int i);
    void mainLabel_MouseUp(int i, Qt::MouseButton button);
    void AlwaysOnTopClicked();

    void ShowWithWindowOrder(QWidget* window);
    void TogglePlaylistWindow(bool byFlag);
    void StartConverter();

    player::Transport& player_;
    MainWindowHost& host_;
    std::unique_ptr<Environment> env_;
    DisplayPanel panel_;
    SkinLayout layout_;

    std::array<SkinTextLabel*, 9> labels_{};
    std::array<SkinButton*, 7> cmd_{};
    std::array<SkinButton*, 7> task_{};
    platform::Canvas picture1Canvas_{85, 30};
    platform::CanvasWidget* picture1_ = nullptr;
    PicturePanel* picture5_ = nullptr;
    SeekBar* picture6_ = nullptr;
    VolumeBar* picture10_ = nullptr;
    PicturePanel* lyricsPicture_ = nullptr;
    ArtPanel* art_ = nullptr;
    QImage background_;
    QImage picture8_;
    QImage picture11_;
    QColor backColour_{Qt::black};

    QMenu* menu0_ = nullptr;
    QAction* openFile_ = nullptr;
    QAction* jump_ = nullptr;
    QMenu* menu1_ = nullptr;
    QMenu* skinMenu_ = nullptr;
    QActionGroup* skinGroup_ = nullptr;
    QString skinFolder_;  // the loaded skin's folder name
    std::array<QAction*, 19> menuMain_{};
    std::array<QAction*, 8> menuTray_{};
    QVector<QAction*> skinName_;

    int32_t PanelDownX = 0;
    int32_t PanelDownY = 0;
    QSet<QWidget*> forwarded_;
    // A left press on the background waits for the pointer to move before
    // the window moves; dragging_ is the window's own move (no window manager).
    bool pressPending_ = false;
    QPoint pressGlobal_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace quorvex::mainwindow
