// The playlist window "PlayList" (FormList): a toolbar with the three list
// buttons and the CD and folder browser buttons, the three list views over
// the playlist models, the two browsers, and the menu bar whose items are
// shown and enabled by the view and the row counts. Closing only hides it.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolBar>

#include <array>
#include <functional>

#include "player/player_state.h"
#include "playlist/cd_browser.h"
#include "playlist/folder_browser.h"
#include "playlist/list_view.h"
#include "playlist/playlists.h"

namespace quorvex::playlist {

// The player's shared state the window reads and writes, and the main
// window's key handler.
struct WindowPort {
    explicit WindowPort(player::SharedState& shared) : shared(shared) {}

    // CdDriveLetter, CurDir, ListWindowShown, AppClosing.
    player::SharedState& shared;
    std::function<void(int key, Qt::KeyboardModifiers mods)> KeyDown;  // main window keys
    std::function<void()> KeyUp;                                       // clears KeyLatch
    QString programFolder;
};

class PlaylistWindow : public QMainWindow {
    Q_OBJECT
public:
    PlaylistWindow(Playlists& lists, WindowPort port, CdPort cd = DefaultCdPort(),
                   QWidget* parent = nullptr);

    // Start-up: column layout, sort menu by mode, the shown list and its menus.
    void ApplyColumnWidths(const std::array<std::array<int, 5>, 3>& widths, bool fileNameLayout);
    // The folder browser at folder when it is a readable folder; else at the
    // program folder, with CurDir keeping its value.
    void ShowFolder(const QString& folder);
    void ShowCurrentList();
    // Toolbar button b (1..5).
    void SwitchView(int b);
    int currentView() const { return view_; }
    // The shown list's column widths (written back at exit).
    std::array<int, 5> columnWidths() const;

    // Menu commands (also reachable through the menu actions).
    void doClear();
    void doDelete();
    void doSort(int k);
    void doMove(int k);
    void doSave();
    void doLoadRow();
    void doAdd(bool all, int list);
    void doLoadFromFolder();
    void doEject();
    // "リストの音量を解析": the shown list's files to ScanLoudness.
    void doScanLoudness();
    // Runs a loudness scan over the files (set by the window's attachment;
    // the menu item is disabled without it).
    std::function<void(const QStringList& paths)> ScanLoudness;
    // Drops: on a list view, on the toolbar at x.
    void dropOnList(int list, const QStringList& paths);
    void dropOnToolbar(int x, const QStringList& paths);
    // Menu state after a row was pressed in the shown list.
    void listPressed();
    // Bold on the row of each list that holds the loaded track.
    void MarkNowPlaying();
    // The pop-up menu of a list: the list menu's items with their rules.
    QMenu* listContextMenu() const { return listMenu_; }

    Playlists& lists() { return lists_; }
    ListView* PlayView(int i) { return PlayView_[static_cast<size_t>(i)]; }
    CdBrowser* cdBrowser() { return cd_; }
    FolderBrowser* folderBrowser() { return folder_; }
    QToolBar* Toolbar1;
    std::array<QAction*, 5> toolButton{};
    QAction* menuClear;
    QAction* menuDelete;
    QAction* menuNone0;
    std::array<QAction*, 6> menuSort{};
    std::array<QAction*, 2> menuUpDn{};
    QAction* menuSave;
    QAction* menuLoad1;
    QAction* menuNone1;
    std::array<QAction*, 3> menuAdd1{};
    QAction* menuNone2;
    std::array<QAction*, 3> menuAdd2{};
    QAction* menuLoad2;
    QAction* menuLoudness;
    // "ジャンプ" (J): asks for the jump window over the current list.
    QAction* menuJump;

signals:
    void jumpRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;  // a new palette redraws the toolbar
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void setListMenusVisible(bool on);
    void updateListMenus(int list);  // clear/save/sort by row count
    void disableRowMenus();
    void folderChanged();
    void progress(int done);

    Playlists& lists_;
    WindowPort port_;
    QStackedWidget* stack_;
    std::array<ListView*, 3> PlayView_{};
    CdBrowser* cd_;
    FolderBrowser* folder_;
    QProgressBar* progressBar_;
    QMenu* listMenu_ = nullptr;
    QActionGroup* group_;
    int view_ = 1;
    qint64 lastEvents_ = 0;
};

}  // namespace quorvex::playlist
