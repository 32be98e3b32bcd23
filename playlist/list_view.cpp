#include "playlist/list_view.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace quorvex::playlist {

QStringList DroppedPaths(const QMimeData* mime) {
    QStringList out;
    if (!mime || !mime->hasUrls()) return out;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) out << url.toLocalFile();
    }
    return out;
}

ListView::ListView(PlaylistModel& model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(&model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);  // keeps 10,000-row lists fast
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragEnabled(true);  // rows dragged to a new place (startDrag)
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { copySelectionToModel(); });
    connect(&model_, &PlaylistModel::selectionFlagsChanged, this,
            [this] { applyModelSelection(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { copySelectionToModel(); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { copySelectionToModel(); });
}

void ListView::copySelectionToModel() {
    if (syncing_) return;
    model_.clearSelection();
    const QItemSelection sel = selectionModel()->selection();
    for (const QItemSelectionRange& r : sel) {
        for (int i = r.top(); i <= r.bottom(); ++i) model_.setSelected(i, true);
    }
}

void ListView::applyModelSelection() {
    syncing_ = true;
    QItemSelection sel;
    const int n = model_.count();
    int i = 0;
    while (i < n) {
        if (!model_.isSelected(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && model_.isSelected(j + 1)) ++j;
        sel.select(model_.index(i, 0), model_.index(j, kColumnCount - 1));
        i = j + 1;
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void ListView::setNowPlayingRow(int row) {
    if (row == nowPlaying_) return;
    nowPlaying_ = row;
    viewport()->update();
}

int ListView::minimumTimeWidth() const {
    // The style keeps this margin on each side of an item's text; the
    // playing row is bold.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(QStringLiteral("100:00")) + 2 * margin + 2;
}

void ListView::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (currentIndex().isValid()) emit rowEntered(currentIndex().row());
                e->accept();
                return;
            case Qt::Key_Delete:
                emit deletePressed();
                e->accept();
                return;
            default:
                break;
        }
    }
    QTreeView::keyPressEvent(e);
}

void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    if (index.row() != nowPlaying_) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem marked = option;
    marked.font.setBold(true);
    QTreeView::drawRow(painter, marked, index);
}

namespace {
QByteArray RowsToken(const ListView* view) {
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(view));
}
bool OwnRows(const QDropEvent* e, const ListView* view) {
    return e->mimeData()->data(QString::fromLatin1(kRowsMime)) == RowsToken(view);
}
}  // namespace

QMimeData* ListView::RowsDragData() const {
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kRowsMime), RowsToken(this));
    return mime;
}

void ListView::startDrag(Qt::DropActions) {
    if (model_.selectedRows().empty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(RowsDragData());
    drag->exec(Qt::MoveAction);
}

namespace {
// Own rows move; files and links from outside are taken as offered.
void AcceptDrag(QDragMoveEvent* e, const ListView* view) {
    if (OwnRows(e, view)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
    }
}
}  // namespace

void ListView::dragEnterEvent(QDragEnterEvent* e) { AcceptDrag(e, this); }

void ListView::dragMoveEvent(QDragMoveEvent* e) { AcceptDrag(e, this); }

void ListView::dropEvent(QDropEvent* e) {
    if (OwnRows(e, this)) {
        // Before the row under the pointer, after it in its lower half.
        const QPoint at = e->position().toPoint();
        const QModelIndex idx = indexAt(at);
        int target = model_.count();
        if (idx.isValid()) {
            const QRect r = visualRect(idx);
            target = idx.row() + (at.y() >= r.center().y() ? 1 : 0);
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        emit rowsDragged(target);
        return;
    }
    const QStringList paths = DroppedPaths(e->mimeData());
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    emit filesDropped(paths);
}

void ListView::mousePressEvent(QMouseEvent* e) {
    QTreeView::mousePressEvent(e);
    emit mousePressed();
}

}  // namespace quorvex::playlist
