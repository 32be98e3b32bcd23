#include "playlist/playlist_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "playlist/playable.h"
#include "playlist/toolbar_icons.h"

namespace quorvex::playlist {

namespace {

// 4200 x 5000 twips at 15 twips per pixel.
constexpr int kMinWidth = 280;
constexpr int kMinHeight = 333;
// Pending events run at most this often during a long add.
constexpr qint64 kEventsEveryMs = 40;

QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

PlaylistWindow::PlaylistWindow(Playlists& lists, WindowPort port, CdPort cd, QWidget* parent)
    : QMainWindow(parent), lists_(lists), port_(std::move(port)) {
    setObjectName("FormList");
    setWindowTitle(QStringLiteral("PlayList"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(345, 401);

    stack_ = new QStackedWidget(this);
    auto* listFrame = new QWidget(stack_);  // subFrame 0
    auto* listBox = new QVBoxLayout(listFrame);
    listBox->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* v = new ListView(lists_.list(i), listFrame);
        v->setObjectName(QStringLiteral("PlayView%1").arg(i));
        PlayView_[static_cast<size_t>(i)] = v;
        listBox->addWidget(v);
        v->setVisible(false);
        connect(v, &QTreeView::doubleClicked, this,
                [this](const QModelIndex& idx) { lists_.PlayRow(idx.row()); });
        connect(v, &ListView::rowEntered, this, [this](int row) { lists_.PlayRow(row); });
        connect(v, &ListView::deletePressed, this, [this] {
            if (menuDelete->isEnabled()) doDelete();
        });
        connect(v, &ListView::mousePressed, this, [this] { listPressed(); });
        // A row reached with the keys counts as pressed, like a click.
        connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& now) {
                    if (now.isValid()) listPressed();
                });
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
            listMenu_->popup(v->viewport()->mapToGlobal(at));
        });
        PlaylistModel* m = &lists_.list(i);
        connect(m, &QAbstractItemModel::modelReset, this, [this] { MarkNowPlaying(); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { MarkNowPlaying(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { MarkNowPlaying(); });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { MarkNowPlaying(); });
        connect(m, &QAbstractItemModel::dataChanged, this, [this] { MarkNowPlaying(); });
        connect(v, &ListView::rowsDragged, this,
                [this, i](int target) { lists_.MoveSelectedTo(i, target); });
        connect(v, &ListView::filesDropped, this,
                [this, i](const QStringList& paths) { dropOnList(i, paths); });
        connect(v->header(), &QHeaderView::sectionClicked, this,
                [this](int column) { lists_.SortByHeading(column); });
    }
    cd_ = new CdBrowser(std::move(cd), stack_);  // subFrame 1
    folder_ = new FolderBrowser(stack_);          // subFrame 2
    stack_->addWidget(listFrame);
    stack_->addWidget(cd_);
    stack_->addWidget(folder_);
    setCentralWidget(stack_);
    cd_->setAcceptDrops(true);
    cd_->installEventFilter(this);

    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 0);
    progressBar_->setTextVisible(true);
    statusBar()->addPermanentWidget(progressBar_, 1);
    statusBar()->hide();
    lists_.setProgress([this](int done) { progress(done); }, [this] { statusBar()->hide(); });

    buildToolbar();
    buildMenus();

    // The CD track list is the fourth play source.
    lists_.port().CdTrackCount = [this] { return cd_->trackCount(); };
    lists_.port().CdTrackPath = [this](int i) { return cd_->trackPath(i); };
    lists_.port().RefreshFolderList = [this] { folder_->RefreshFiles(); };

    connect(cd_, &CdBrowser::driveChosen, this, [this](const QString& drive) {
        port_.shared.CdDriveLetter = drive;
    });
    connect(cd_, &CdBrowser::trackActivated, this, [this](int index) {
        PlayerPort& p = lists_.port();
        const QString path = cd_->trackPath(index);
        if (path.isEmpty()) return;
        p.state.CurrentFile = path;
        p.state.ListPos[3] = static_cast<int16_t>(index);
        p.state.TrackFromList = 1;
        p.LoadTrack();
        p.PlayTrack();
    });
    connect(cd_, &CdBrowser::ejectClicked, this, [this] { doEject(); });

    connect(folder_, &FolderBrowser::folderChanged, this, [this] { folderChanged(); });
    connect(folder_, &FolderBrowser::fileClicked, this, [this](const QString& entry) {
        menuNone2->setEnabled(true);
        menuLoad2->setEnabled(!IsPlaylistEntry(entry));
    });
    connect(folder_, &FolderBrowser::fileActivated, this, [this](const QString& entry) {
        if (IsPlaylistEntry(entry)) return;
        PlayerPort& p = lists_.port();
        QString dir = folder_->folder();
        if (!dir.endsWith('/')) dir += '/';
        p.state.CurrentFile = dir + entry;
        p.state.TrackFromList = p.state.PlayMode == 1 ? -1 : 0;
        p.LoadTrack();
        p.PlayTrack();
    });
    connect(&lists_, &Playlists::listChanged, this, [this](int list) {
        if (view_ >= 1 && view_ <= 3 && list == view_ - 1) updateListMenus(list);
        MarkNowPlaying();
    });

    // Keys go on to the main window's key handler.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);

    // Made before the settings are read: start-up shows the remembered
    // folder again with the layout.
    ShowFolder(port_.shared.CurDir);
}

void PlaylistWindow::ShowFolder(const QString& folder) {
    if (folder_->SetFolder(folder)) return;
    const QString stored = port_.shared.CurDir;
    folder_->SetFolder(port_.programFolder);
    port_.shared.CurDir = stored;
}

void PlaylistWindow::buildToolbar() {
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    static const char* const kTips[5] = {"ListA", "ListB", "ListC", "CD", "Folder"};
    for (int b = 0; b < 5; ++b) {
        QAction* a = Toolbar1->addAction(ToolbarIcon(b, palette()), QString::fromLatin1(kTips[b]));
        static const char* const kJapaneseTips[5] = {"リストA", "リストB", "リストC",
                                                     "CDの曲", "フォルダから追加"};
        a->setToolTip(QString::fromUtf8(kJapaneseTips[b]));
        a->setCheckable(true);
        group_->addAction(a);
        toolButton[static_cast<size_t>(b)] = a;
        connect(a, &QAction::triggered, this, [this, b] { SwitchView(b + 1); });
        if (QWidget* w = Toolbar1->widgetForAction(a)) w->setAcceptDrops(true);
    }
    Toolbar1->setAcceptDrops(true);
    Toolbar1->installEventFilter(this);
}

void PlaylistWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    menuClear = bar->addAction(U("初期化"), this, [this] { doClear(); });
    menuDelete = bar->addAction(U("削除"), this, [this] { doDelete(); });
    QMenu* sort = bar->addMenu(U("並替"));
    menuNone0 = sort->menuAction();
    static const char* const kSort[6] = {"曲名",         "アーチスト名", "演奏時間",
                                         "ディレクトリ名", "ファイル名",   "ランダム"};
    for (int k = 0; k < 6; ++k) {
        menuSort[static_cast<size_t>(k)] = sort->addAction(U(kSort[k]), this, [this, k] { doSort(k); });
    }
    menuUpDn[0] = bar->addAction(U("▲"), this, [this] { doMove(0); });
    menuUpDn[1] = bar->addAction(U("▼"), this, [this] { doMove(1); });
    menuSave = bar->addAction(U("保存"), this, [this] { doSave(); });
    menuLoad1 = bar->addAction(U("読込"), this, [this] { doLoadRow(); });
    QMenu* add1 = bar->addMenu(U("全追加"));
    QMenu* add2 = bar->addMenu(U("選択追加"));
    menuNone1 = add1->menuAction();
    menuNone2 = add2->menuAction();
    static const char* const kLists[3] = {"ListA", "ListB", "ListC"};
    for (int k = 0; k < 3; ++k) {
        menuAdd1[static_cast<size_t>(k)] =
            add1->addAction(QString::fromLatin1(kLists[k]), this, [this, k] { doAdd(true, k); });
        menuAdd2[static_cast<size_t>(k)] =
            add2->addAction(QString::fromLatin1(kLists[k]), this, [this, k] { doAdd(false, k); });
    }
    menuLoad2 = bar->addAction(U("読込"), this, [this] { doLoadFromFolder(); });
    menuJump = bar->addAction(U("ジャンプ"), this, [this] { emit jumpRequested(); });
    menuJump->setToolTip(U("曲へジャンプ (J)"));
    menuJump->setShortcut(QKeySequence(Qt::Key_J));
    menuJump->setShortcutContext(Qt::WindowShortcut);
    menuLoudness = bar->addAction(U("リストの音量を解析"), this, [this] { doScanLoudness(); });

    // The list views' pop-up menu shares the actions, so their rules hold.
    listMenu_ = new QMenu(this);
    for (QAction* a : {menuClear, menuDelete, menuNone0, menuUpDn[0], menuUpDn[1], menuSave,
                       menuLoad1}) {
        listMenu_->addAction(a);
    }
    // Whatever changes a list's rows, the scan item follows the shown one.
    for (int i = 0; i < 3; ++i) {
        PlaylistModel* m = &lists_.list(i);
        const auto follow = [this, i] {
            if (view_ == i + 1) menuLoudness->setEnabled(lists_.rowCount(i) >= 1);
        };
        connect(m, &QAbstractItemModel::rowsInserted, this, follow);
        connect(m, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(m, &QAbstractItemModel::modelReset, this, follow);
    }
}

void PlaylistWindow::doScanLoudness() {
    if (view_ < 1 || view_ > 3 || !ScanLoudness) return;
    const PlaylistModel& list = lists_.list(view_ - 1);
    QStringList paths;
    for (int i = 0; i < list.count(); ++i) paths << list.path(i);
    if (!paths.isEmpty()) ScanLoudness(paths);
}

void PlaylistWindow::MarkNowPlaying() {
    for (int i = 0; i < 3; ++i) {
        PlayView_[static_cast<size_t>(i)]->setNowPlayingRow(lists_.NowPlayingRow(i));
    }
}

void PlaylistWindow::ApplyColumnWidths(const std::array<std::array<int, 5>, 3>& widths,
                                       bool fileNameLayout) {
    for (int k = 0; k < 3; ++k) {
        ListView* v = PlayView_[static_cast<size_t>(k)];
        QHeaderView* h = v->header();
        for (int c = 0; c < kColumnCount; ++c) {
            int w = fileNameLayout ? (c == kColPath ? 9000 : 0)
                                   : widths[static_cast<size_t>(k)][static_cast<size_t>(c)];
            // A shown time column is wide enough for the longest time.
            if (c == kColTime && w > 0) w = std::max(w, v->minimumTimeWidth());
            h->setSectionHidden(c, w <= 0);
            if (w > 0) h->resizeSection(c, w);
        }
    }
    // The sort menu by mode: the file-name layout has no tag columns to sort.
}

std::array<int, 5> PlaylistWindow::columnWidths() const {
    std::array<int, 5> out{};
    const QHeaderView* h =
        PlayView_[static_cast<size_t>(lists_.port().state.CurrentListNo)]->header();
    for (int c = 0; c < kColumnCount; ++c) {
        out[static_cast<size_t>(c)] = h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    }
    return out;
}

void PlaylistWindow::ShowCurrentList() {
    const int n = lists_.port().state.CurrentListNo;
    SwitchView(std::clamp(n, 0, 2) + 1);
    // Tag mode hides "ディレクトリ名", file-name mode the tag sorts.
    const bool tag = lists_.rowBuilder().options().tagMode;
    for (int k = 0; k < 4; ++k) menuSort[static_cast<size_t>(k)]->setVisible(tag ? k != 3 : k >= 3);
}

void PlaylistWindow::setListMenusVisible(bool on) {
    for (QAction* a : {menuClear, menuDelete, menuNone0, menuUpDn[0], menuUpDn[1], menuSave,
                       menuLoad1, menuLoudness}) {
        a->setVisible(on);
    }
}

void PlaylistWindow::updateListMenus(int list) {
    const int n = lists_.rowCount(list);
    menuClear->setEnabled(n >= 1);
    menuSave->setEnabled(n >= 1);
    menuLoudness->setEnabled(n >= 1);
    menuNone0->setEnabled(n >= 2);
}

void PlaylistWindow::disableRowMenus() {
    for (QAction* a : {menuDelete, menuUpDn[0], menuUpDn[1], menuLoad1}) a->setEnabled(false);
}

void PlaylistWindow::SwitchView(int b) {
    if (b < 1 || b > 5) return;
    view_ = b;
    toolButton[static_cast<size_t>(b - 1)]->setChecked(true);
    if (b <= 3) {
        lists_.SwitchList(b - 1);
        for (int i = 0; i < 3; ++i) PlayView_[static_cast<size_t>(i)]->setVisible(i == b - 1);
        setListMenusVisible(true);
        for (QAction* a : {menuNone1, menuNone2, menuLoad2}) a->setVisible(false);
        updateListMenus(b - 1);
        disableRowMenus();
        stack_->setCurrentIndex(0);
        return;
    }
    stack_->setCurrentIndex(b == 4 ? 1 : 2);
    lists_.port().state.PlayFromCdList = b == 4;
    setListMenusVisible(false);
    menuNone1->setVisible(b == 5);
    menuNone2->setVisible(b == 5);
    menuLoad2->setVisible(true);
    menuNone1->setEnabled(b == 5 && folder_->File1->count() > 0);
    menuNone2->setEnabled(false);
    menuLoad2->setEnabled(false);
}

void PlaylistWindow::listPressed() {
    const int n = lists_.rowCount(view_ - 1);
    if (view_ > 3 || n == 0) return;
    for (QAction* a : {menuDelete, menuUpDn[0], menuUpDn[1], menuLoad1}) a->setEnabled(true);
}

void PlaylistWindow::doClear() {
    lists_.Clear();
    for (QAction* a : {menuClear, menuDelete, menuNone0, menuUpDn[0], menuUpDn[1], menuSave,
                       menuLoad1, menuLoudness}) {
        a->setEnabled(false);
    }
}

void PlaylistWindow::doDelete() {
    ListView* v = PlayView_[static_cast<size_t>(view_ - 1)];
    v->setUpdatesEnabled(false);
    lists_.DeleteSelected();
    v->setUpdatesEnabled(true);
    disableRowMenus();
    updateListMenus(view_ - 1);
}

void PlaylistWindow::doSort(int k) {
    lists_.SortMenu(k);
    MarkNowPlaying();
}

void PlaylistWindow::doMove(int k) {
    ListView* v = PlayView_[static_cast<size_t>(view_ - 1)];
    v->setUpdatesEnabled(false);
    k == 0 ? lists_.MoveUp() : lists_.MoveDown();
    v->setUpdatesEnabled(true);
    MarkNowPlaying();
}

void PlaylistWindow::doSave() { lists_.SavePlaylistFile(); }

void PlaylistWindow::doLoadRow() {
    const QModelIndex idx = PlayView_[static_cast<size_t>(view_ - 1)]->currentIndex();
    if (idx.isValid()) lists_.LoadRow(idx.row());
}

void PlaylistWindow::doAdd(bool all, int list) {
    const QStringList entries = all ? folder_->entries() : folder_->selectedEntries();
    menuBar()->setEnabled(false);
    lists_.AddBrowserEntries(folder_->folder(), entries, list);
    menuBar()->setEnabled(true);
    folder_->clearFileSelection();
    menuNone2->setEnabled(false);
    menuLoad2->setEnabled(false);
    menuClear->setEnabled(true);
    menuSave->setEnabled(true);
    menuNone0->setEnabled(lists_.rowCount(list) >= 2);
}

void PlaylistWindow::doLoadFromFolder() {
    lists_.LoadFromFolder(folder_->folder(), folder_->currentEntry());
}

void PlaylistWindow::doEject() {
    PlayerPort& p = lists_.port();
    if (p.state.FileType % 100 == 20 && p.state.PlayState == 1) p.StopTrack();
    cd_->Eject();
}

void PlaylistWindow::dropOnList(int list, const QStringList& paths) {
    menuBar()->setEnabled(false);
    lists_.DropItems(paths, list);
    menuBar()->setEnabled(true);
    if (lists_.rowCount(list) > 0 && view_ == list + 1) {
        for (QAction* a : {menuClear, menuSave, menuNone0}) a->setEnabled(true);
    }
}

void PlaylistWindow::dropOnToolbar(int x, const QStringList& paths) {
    const QWidget* first = Toolbar1->widgetForAction(toolButton[0]);
    const int width = first ? first->width() : 0;
    menuBar()->setEnabled(false);
    const bool taken = lists_.DropOnToolbar(x, width, paths);
    menuBar()->setEnabled(true);
    const int list = width > 0 ? x / width : -1;
    if (taken && view_ == list + 1 && lists_.rowCount(list) > 0) {
        for (QAction* a : {menuClear, menuSave, menuNone0}) a->setEnabled(true);
    }
}

void PlaylistWindow::folderChanged() {
    port_.shared.CurDir = folder_->folder();
    menuNone2->setEnabled(false);
    menuLoad2->setEnabled(false);
    menuNone1->setEnabled(view_ == 5 && folder_->File1->count() > 0);
}

void PlaylistWindow::progress(int done) {
    if (!statusBar()->isVisible()) statusBar()->show();
    progressBar_->setFormat(QString::fromUtf8("追加中 %1").arg(done));
    progressBar_->setValue(0);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastEvents_ >= kEventsEveryMs) {
        lastEvents_ = now;
        QCoreApplication::processEvents();
    }
}

void PlaylistWindow::closeEvent(QCloseEvent* e) {
    if (port_.shared.AppClosing) {
        e->accept();
        return;
    }
    e->ignore();
    port_.shared.ListWindowShown = false;
    hide();
}

void PlaylistWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) {
        for (int b = 0; b < 5; ++b)
            if (QAction* a = toolButton[static_cast<size_t>(b)]) a->setIcon(ToolbarIcon(b, palette()));
    }
    QMainWindow::changeEvent(e);
}

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // An ignored key climbs from the focus widget through its parents,
        // all filtered here: pass it on at the first of them only.
        static const QEvent* lastEvent = nullptr;
        static const QObject* lastReceiver = nullptr;
        if (e == lastEvent && watched != lastReceiver && lastReceiver &&
            watched->isWidgetType() && lastReceiver->isWidgetType() &&
            static_cast<QWidget*>(watched)->isAncestorOf(
                static_cast<const QWidget*>(lastReceiver))) {
            break;
        }
        lastEvent = e;
        lastReceiver = watched;
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress) {
            if (port_.KeyDown) port_.KeyDown(k->key(), k->modifiers());
        } else if (!k->isAutoRepeat() && port_.KeyUp) {
            port_.KeyUp();
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        if (watched == Toolbar1 || watched == cd_ ||
            (watched->parent() == Toolbar1 && watched->isWidgetType())) {
            if (d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
        }
        break;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const QStringList paths = DroppedPaths(d->mimeData());
        if (watched == cd_) {
            for (const QString& p : paths) {
                if (p.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive)) cd_->AddImage(p);
            }
            d->acceptProposedAction();
            return true;
        }
        if (watched == Toolbar1 || (watched->parent() == Toolbar1 && watched->isWidgetType())) {
            auto* w = static_cast<QWidget*>(watched);
            const QWidget* first = Toolbar1->widgetForAction(toolButton[0]);
            const QPoint inBar = w->mapTo(Toolbar1, d->position().toPoint());
            const int x = inBar.x() - (first ? first->x() : 0);
            d->acceptProposedAction();
            if (!paths.isEmpty()) dropOnToolbar(x, paths);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace quorvex::playlist
