// One list view PlayView(k): a five-column tree view over a playlist model.
// It keeps the model's selection flags in step with its own selection and
// hands dropped local files (text/uri-list) to its owner.
#pragma once

#include <QStringList>
#include <QTreeView>

#include "playlist/playlist_model.h"

namespace quorvex::playlist {

class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(PlaylistModel& model, QWidget* parent = nullptr);
    PlaylistModel& playlist() { return model_; }
    // Copies the model's selection flags into the view's selection.
    void applyModelSelection();
    // The row drawn in bold as the one playing (-1: none).
    void setNowPlayingRow(int row);
    int nowPlayingRow() const { return nowPlaying_; }
    // The narrowest time column that shows "100:00" whole in the view's
    // font, bold included.
    int minimumTimeWidth() const;
    // What a drag of this view's selected rows carries (kRowsMime naming
    // this view of this process); a drop of it here moves them.
    QMimeData* RowsDragData() const;

signals:
    void filesDropped(const QStringList& paths);
    // A mouse button went down on the view (the row commands may apply).
    void mousePressed();
    // Enter or Return on the current row; Delete.
    void rowEntered(int row);
    void deletePressed();
    // The selected rows were dragged to stand before row target.
    void rowsDragged(int target);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void startDrag(Qt::DropActions supported) override;
    void keyPressEvent(QKeyEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void copySelectionToModel();
    PlaylistModel& model_;
    bool syncing_ = false;
    int nowPlaying_ = -1;
};

// Local paths of a drop that carries a file list; empty otherwise.
QStringList DroppedPaths(const class QMimeData* mime);
// The format of a drag of a view's own rows.
inline constexpr char kRowsMime[] = "application/x-quorvex-rows";

}  // namespace quorvex::playlist
