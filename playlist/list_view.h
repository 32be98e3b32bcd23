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

signals:
    void filesDropped(const QStringList& paths);
    // A mouse button went down on the view (the row commands may apply).
    void mousePressed();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void copySelectionToModel();
    PlaylistModel& model_;
    bool syncing_ = false;
};

// Local paths of a drop that carries a file list; empty otherwise.
QStringList DroppedPaths(const class QMimeData* mime);

}  // namespace quorvex::playlist
