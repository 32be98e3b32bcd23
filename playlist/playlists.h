// The three playlists (ListA, ListB, ListC) and every operation that adds,
// removes, reorders or plays their rows, the list file "Quorvex.m3u" and
// single playlist files. Runs on the UI thread; the playlist window wires
// menus, toolbar and mouse actions to these calls.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "playlist/player_port.h"
#include "playlist/playlist_model.h"
#include "playlist/row_builder.h"

namespace quorvex::playlist {

inline constexpr char kListFileName[] = "Quorvex.m3u";

class Playlists : public QObject {
    Q_OBJECT
public:
    explicit Playlists(QObject* parent = nullptr);

    PlaylistModel& list(int i) { return *lists_[static_cast<size_t>(clampList(i))]; }
    const PlaylistModel& list(int i) const { return *lists_[static_cast<size_t>(clampList(i))]; }
    int rowCount(int i) const { return list(i).count(); }

    // Replaces the port; the window's own entries (CD track list, folder
    // refresh) stay when the new port leaves them unset. Until a port is
    // set the lists work on a player state of their own.
    void setPort(const PlayerPort& port);
    PlayerPort& port() { return *port_; }
    RowBuilder& rowBuilder() { return builder_; }
    const RowBuilder& rowBuilder() const { return builder_; }
    // Called every few rows while a long add runs (lets pending events run
    // and shows progress); done rows so far. finished follows once the
    // outermost add that reported progress has ended.
    void setProgress(std::function<void(int done)> progress,
                     std::function<void()> finished = {}) {
        progress_ = std::move(progress);
        progressFinished_ = finished ? std::move(finished) : [] {};
    }
    // The shell's save dialog: (title, initial folder, filter) -> path or "".
    void setSaveDialog(std::function<QString(const QString&, const QString&, const QString&)> f) {
        saveDialog_ = std::move(f);
    }
    void setCurDir(std::function<QString()> f) { curDir_ = std::move(f); }
    // True while rows are being added (pending events may run meanwhile).
    // An add asked for by those events waits until the running add has
    // ended, so the rows of each add stay together and in order.
    bool busy() const { return busy_ > 0; }

    // The list file, at start and at exit. False when there is no list file.
    bool ReadListFile(const QString& path);
    // Start-up: reads the list file of the folder and, when there was one,
    // builds the random orders of the three lists.
    void ReadListFileAtStart(const QString& programFolder);
    // Rows past kMaxListRows in a list file are not shown, but kept and
    // written back after the list's rows (Clear drops them); a list file
    // with more than kMaxRowsBeyondBytes of them is read but never written.
    // Shut-down: writes the list file of the folder when ListChanged is set.
    bool WriteListFileAtExit(const QString& programFolder) const;
    bool WriteListFile(const QString& path) const;
    // Writes only when ListChanged is set; true when nothing needed writing.
    bool WriteListFileIfChanged(const QString& path) const;

    // Row sources.
    void AddRow(const QString& path, int list, const QByteArray& rawPath = {});
    void LoadPlaylistFile(const QString& folder, const QString& name, int list);
    // Appends the rows of a playlist file to list CurrentListNo and makes
    // the first of them the list's position; its path, or "" when the file
    // added no row (or an add is running).
    QString AppendPlaylistToCurrent(const QString& path);
    void AddFolderFiles(const QString& folder, int list);
    // Add all / add selected: entries of the folder browser's file list.
    void AddBrowserEntries(const QString& folder, const QStringList& entries, int list);
    // Drops: local paths in order. The list-button form takes the drop's x
    // and the toolbar button width; false when the drop was ignored.
    void DropItems(const QStringList& items, int list);
    bool DropOnToolbar(int x, int buttonWidth, const QStringList& items);

    // Edits of list CurrentListNo.
    void Clear();
    void DeleteSelected();
    void MoveUp();
    void MoveDown();
    // The selected rows of list k dragged to stand before row target.
    void MoveSelectedTo(int k, int target);
    // menuSort index 0..5 (5 shuffles); sets ListChanged.
    void SortMenu(int k);
    // Heading click: sort by column, ListChanged untouched.
    void SortByHeading(int column);
    void Shuffle();

    // Playing rows.
    void LoadRow(int row);
    void PlayRow(int row);
    void LoadFromFolder(const QString& folder, const QString& entry);
    void SwitchList(int list);
    // The row of list 0..2 that holds the loaded track: the list's position
    // when its path cell is CurrentFile; -1 otherwise.
    int NowPlayingRow(int list) const;

    bool SavePlaylistFile();
    bool WritePlaylistFile(const QString& path, int list) const;

    // Removes every row whose path is CurrentFile; true when one went.
    bool RemoveCurrentFromLists();
    bool RemovePathFromLists(const QString& path);
    // Renames the path cell of every row holding oldPath; a renamed row
    // marks the lists changed.
    void RenamePath(const QString& oldPath, const QString& newPath);

    // The random order of a source (0..2 a list, 3 the CD track list).
    void BuildRandomOrder(int source);
    // Rows of a source: a list's row count, or the CD track list's entries.
    int sourceCount(int source) const;
    // The file of a source's row: the path cell, or the CD track's path.
    QString sourcePath(int source, int row) const;

signals:
    // A list changed its rows in a way the window's menus depend on.
    void listChanged(int list);

private:
    static int clampList(int i) { return i < 0 ? 0 : (i > 2 ? 2 : i); }
    static bool validList(int i) { return i >= 0 && i <= 2; }
    int current() const { return clampList(port_->state.CurrentListNo); }
    void setChanged();
    void setListPos(int list, int value);
    void tick(int done);
    void beginBusy() { ++busy_; }
    // True when the call comes from events run inside an add: it is kept
    // and runs once the add has ended.
    bool deferWhileAdding(std::function<void()> call);
    void endBusy();

    std::array<PlaylistModel*, 3> lists_{};
    player::PlayerState ownState_;
    player::SharedState ownShared_;
    std::unique_ptr<PlayerPort> port_;
    RowBuilder builder_;
    std::function<void(int)> progress_;
    std::function<void()> progressFinished_ = [] {};
    bool progressShown_ = false;
    std::function<QString(const QString&, const QString&, const QString&)> saveDialog_;
    std::function<QString()> curDir_;
    int busy_ = 0;
    int yielding_ = 0;  // inside the progress callback of an add
    std::vector<std::function<void()>> deferred_;
    // Per list, the list file's rows past kMaxListRows, as read (each line
    // with CR LF): written back after the list's rows, so a list is never
    // written shorter than it was read. Clear drops them.
    std::array<QByteArray, 3> beyondLimit_;
    // A list file whose rows past the limit passed kMaxRowsBeyondBytes: it
    // is never written again (it could only be written cut).
    bool listFileTooLong_ = false;
};

// The most bytes of rows past the limit kept per list.
inline constexpr int kMaxRowsBeyondBytes = 64 << 20;

}  // namespace quorvex::playlist
