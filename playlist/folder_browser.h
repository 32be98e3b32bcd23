// The folder view of the playlist window: the drive list Drive1 (mount
// points), the folder tree Dir1 and the file list File1 of the playable
// and playlist files of the chosen folder.
#pragma once

#include <QComboBox>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

#include "player/player_state.h"

namespace quorvex::playlist {

// File1's pattern (as the folder browser lists files), our .m3u8, cue sheets and the
// formats the decoder plays through FFmpeg. Whole-name wildcards: ".flac"
// and ".wv" match like the three-letter extensions.
inline constexpr char kFile1Pattern[] =
    "*.mp1;*.mp2;*.mp3;*.rmp;*.wav;*mid;*.rmi;*.cda;*.wma;*.m3u;*.m3u8;*.cue;" QUORVEX_CODED_PATTERN;

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    explicit FolderBrowser(QWidget* parent = nullptr);

    // Mount points: "/", the home folder and the mounted volumes.
    static QStringList MountPoints();
    // Points Dir1 (and Drive1) at folder; false when it is no readable folder.
    bool SetFolder(const QString& folder);
    QString folder() const { return folder_; }
    // Re-reads File1 (after a rename or a conversion).
    void RefreshFiles();
    QStringList entries() const;
    QStringList selectedEntries() const;
    QString currentEntry() const;
    void clearFileSelection() { File1->clearSelection(); }

    QComboBox* Drive1;
    QTreeView* Dir1;
    QListWidget* File1;

signals:
    // The folder shown changed (Dir1 path change): File1 was re-read.
    void folderChanged(const QString& folder);
    void fileClicked(const QString& entry);
    void fileActivated(const QString& entry);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void driveChanged(int index);
    // The folders the tree shows open and the folder shown, watched while
    // the browser is visible.
    void WatchShownFolders();
    void FolderChangedOnDisk(const QString& path);
    QFileSystemWatcher watcher_;
    static QString MountOf(const QString& folder, const QStringList& mounts);
    QFileSystemModel* dirModel_;
    QString folder_;
};

}  // namespace quorvex::playlist
