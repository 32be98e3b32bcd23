// One playlist as a row model: the rows live here once and the playlist
// window's views show them. Every row has five text cells (title, artist,
// album, time, path); the path cell is the row's identity. Selection flags
// belong to the model so that list operations (delete, move, shuffle) work
// without a view; the window keeps its selection model in step with them.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace quorvex::playlist {

enum Column { kColTitle = 0, kColArtist = 1, kColAlbum = 2, kColTime = 3, kColPath = 4 };
inline constexpr int kColumnCount = 5;

// The most rows one list holds: every row stays reachable by the 16-bit
// list position (ListPos), and a huge list file cannot take gigabytes (a row
// takes about half a kilobyte). Rows appended beyond it are dropped (a list
// file's rows beyond it are kept aside by Playlists and written back).
inline constexpr int kMaxListRows = 32767;

struct PlaylistRow {
    std::array<QString, kColumnCount> cells;
    // The path exactly as it was read (list files may hold bytes that are no
    // valid UTF-8); empty when it is the UTF-8 form of cells[kColPath].
    QByteArray rawPath;
    // A cue sheet's track (its path a track path): the audio file's path,
    // written beside it for other players.
    QByteArray plainPath;
    bool selected = false;

    const QString& path() const { return cells[kColPath]; }
    // What a list or playlist file writes for this row.
    QByteArray pathBytes() const { return rawPath.isEmpty() ? path().toUtf8() : rawPath; }
};

class PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PlaylistModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const PlaylistRow& row(int i) const { return rows_[static_cast<size_t>(i)]; }
    const QString& path(int i) const { return rows_[static_cast<size_t>(i)].path(); }
    QString cell(int i, int column) const;

    // Both drop what would pass kMaxListRows.
    void appendRow(PlaylistRow row);
    void appendRows(std::vector<PlaylistRow> rows);
    bool full() const { return count() >= kMaxListRows; }
    void clear();
    void removeRowAt(int i);
    // Removes every selected row; returns how many went.
    int removeSelected();
    // Exchanges the five cells (and the stored path bytes) of two rows; the
    // selection flags stay where they are.
    void exchangeCells(int i, int j);
    // Moves the selected rows, in their order, to stand before row target
    // (count() for the end); they stay selected. False when nothing moved.
    bool moveSelectedTo(int target);
    // Replaces the path cell of a row (a renamed file); other cells stay.
    void setPath(int i, const QString& path);

    bool isSelected(int i) const { return rows_[static_cast<size_t>(i)].selected; }
    void setSelected(int i, bool on);
    void selectOnly(const std::vector<int>& rowsToSelect);
    std::vector<int> selectedRows() const;
    void clearSelection();
    // Tells the views that selection flags were changed by a list operation.
    void announceSelection() { emit selectionFlagsChanged(); }

    // Ascending by the column's text without regard to letter case; equal
    // texts keep their order. Selection flags move with their rows.
    void sortByColumn(int column);

signals:
    // Selection flags changed by a list operation (announceSelection).
    void selectionFlagsChanged();

private:
    void emitRowChanged(int i);
    std::vector<PlaylistRow> rows_;
};

}  // namespace quorvex::playlist
