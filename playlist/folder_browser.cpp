#include "playlist/folder_browser.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvex::playlist {

namespace {
// The tree lists folders only, each with the folder icon. The default
// provider looks every entry's type up in the shared MIME database and the
// icon theme while the tree reads "/", before the first paint (loading the
// database is some milliseconds of the start). Here an entry has no icon of
// its own, so the model draws the provider's folder icon, looked up when
// the tree is painted.
class FolderIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo&) const override { return QIcon(); }
    QString type(const QFileInfo&) const override { return QStringLiteral("Folder"); }
};
}  // namespace

FolderBrowser::FolderBrowser(QWidget* parent) : QWidget(parent) {
    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    Dir1 = new QTreeView(this);
    Dir1->setObjectName("Dir1");
    File1 = new QListWidget(this);
    File1->setObjectName("File1");
    File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The tree lists a folder when it is opened, as a folder list box does.
    // The model's own watching would re-read every opened folder (up to "/"
    // and busy ones such as /tmp) and look up its icons on every change
    // there, also while the window is hidden: watcher_ follows only the
    // open folders of the tree while it is shown.
    dirModel_->setOption(QFileSystemModel::DontWatchForChanges);
    static FolderIcons icons;  // outlives every model (not owned by one)
    dirModel_->setIconProvider(&icons);
    dirModel_->setRootPath(QStringLiteral("/"));
    Dir1->setModel(dirModel_);
    for (int c = 1; c < dirModel_->columnCount(); ++c) Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(Drive1);
    box->addWidget(Dir1, 1);
    box->addWidget(File1, 2);
    for (const QString& m : MountPoints()) Drive1->addItem(m, m);
    connect(Drive1, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { driveChanged(i); });
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& idx) {
        SetFolder(dirModel_->filePath(idx));  // a folder that cannot be opened is ignored
    });
    connect(Dir1, &QTreeView::expanded, this, [this] { WatchShownFolders(); });
    connect(Dir1, &QTreeView::collapsed, this, [this] { WatchShownFolders(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &FolderBrowser::FolderChangedOnDisk);
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit fileClicked(item->text()); });
    connect(File1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit fileActivated(item->text()); });
}

QStringList FolderBrowser::MountPoints() {
    QStringList out{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (!v.isValid() || !v.isReady() || out.contains(root)) continue;
        if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
            root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run")) ||
            root.startsWith(QLatin1String("/snap"))) {
            continue;
        }
        out << root;
    }
    return out;
}

QString FolderBrowser::MountOf(const QString& folder, const QStringList& mounts) {
    QString best = QStringLiteral("/");
    for (const QString& m : mounts) {
        const QString prefix = m.endsWith('/') ? m : m + '/';
        if ((folder == m || folder.startsWith(prefix)) && m.size() > best.size()) best = m;
    }
    return best;
}

bool FolderBrowser::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable() || !QDir(folder).isReadable()) {
        return false;
    }
    QString path = QDir(folder).absolutePath();
    folder_ = path;
    QStringList mounts;
    for (int i = 0; i < Drive1->count(); ++i) mounts << Drive1->itemData(i).toString();
    const int at = Drive1->findData(MountOf(path, mounts));
    if (at >= 0) Drive1->setCurrentIndex(at);
    const QModelIndex idx = dirModel_->index(path);
    if (idx.isValid()) {
        Dir1->setCurrentIndex(idx);
        Dir1->scrollTo(idx);
        Dir1->expand(idx);
    }
    WatchShownFolders();
    RefreshFiles();
    emit folderChanged(folder_);
    return true;
}

void FolderBrowser::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    WatchShownFolders();
    // What changed while hidden shows now.
    for (const QString& path : watcher_.directories()) FolderChangedOnDisk(path);
}

void FolderBrowser::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    WatchShownFolders();
}

void FolderBrowser::WatchShownFolders() {
    QStringList wanted;
    if (isVisible()) {
        if (!folder_.isEmpty()) wanted << folder_;
        // Every expanded folder below the ones the tree shows.
        QList<QModelIndex> open{dirModel_->index(QStringLiteral("/"))};
        while (!open.isEmpty()) {
            const QModelIndex idx = open.takeFirst();
            if (!idx.isValid() || !Dir1->isExpanded(idx)) continue;
            wanted << dirModel_->filePath(idx);
            for (int r = 0; r < dirModel_->rowCount(idx); ++r) open << dirModel_->index(r, 0, idx);
        }
    }
    wanted.removeDuplicates();
    const QStringList watched = watcher_.directories();
    QStringList gone, added;
    for (const QString& p : watched)
        if (!wanted.contains(p)) gone << p;
    for (const QString& p : wanted)
        if (!watched.contains(p)) added << p;
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    if (!added.isEmpty()) watcher_.addPaths(added);
}

void FolderBrowser::FolderChangedOnDisk(const QString& path) {
    // Listing the folder again brings the model in step: new folders come
    // in, renamed and removed ones go.
    const QString root = dirModel_->rootPath();
    dirModel_->setRootPath(path);
    dirModel_->setRootPath(root);
    if (path == folder_) {
        if (QFileInfo(folder_).isDir())
            RefreshFiles();
        else
            File1->clear();
    }
}

void FolderBrowser::driveChanged(int index) {
    const QString drive = Drive1->itemData(index).toString();
    if (!SetFolder(drive)) {
        // Not ready: back to the drive of the folder shown.
        QStringList mounts;
        for (int i = 0; i < Drive1->count(); ++i) mounts << Drive1->itemData(i).toString();
        const int at = Drive1->findData(MountOf(folder_, mounts));
        if (at >= 0) Drive1->setCurrentIndex(at);
    }
}

void FolderBrowser::RefreshFiles() {
    File1->clear();
    if (folder_.isEmpty()) return;
    QDir dir(folder_);
    const QStringList names =
        dir.entryList(QString::fromLatin1(kFile1Pattern).split(';'), QDir::Files | QDir::Readable,
                      QDir::Name | QDir::IgnoreCase);
    File1->addItems(names);
}

QStringList FolderBrowser::entries() const {
    QStringList out;
    for (int i = 0; i < File1->count(); ++i) out << File1->item(i)->text();
    return out;
}

QStringList FolderBrowser::selectedEntries() const {
    QStringList out;
    for (int i = 0; i < File1->count(); ++i) {
        if (File1->item(i)->isSelected()) out << File1->item(i)->text();
    }
    return out;
}

QString FolderBrowser::currentEntry() const {
    const QListWidgetItem* item = File1->currentItem();
    return item ? item->text() : QString();
}

}  // namespace quorvex::playlist
