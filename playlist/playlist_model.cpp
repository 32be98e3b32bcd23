#include "playlist/playlist_model.h"

#include <algorithm>
#include <numeric>

#include "player/text_functions.h"
#include "playlist/row_builder.h"

namespace quorvex::playlist {

namespace {

const char* const kHeadings[kColumnCount] = {"曲名", "アーティスト名", "アルバム名", "時間",
                                             "ファイル名"};

}  // namespace

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() >= kColumnCount) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const PlaylistRow& row = rows_[static_cast<size_t>(index.row())];
        const QString& text = row.cells[index.column()];
        // A file whose tag has no title shows by its file name.
        if (index.column() == kColTitle && text == QLatin1String(kNoTitle))
            return FileNameOf(row.cells[kColPath]);
        // Keep painting cheap for absurdly long cells (a junk line in a list file).
        return text.size() > 4096 ? QVariant(text.left(4096)) : QVariant(text);
    }
    return {};
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount) {
        return QString::fromUtf8(kHeadings[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled;
}

QString PlaylistModel::cell(int i, int column) const {
    if (i < 0 || i >= count() || column < 0 || column >= kColumnCount) return {};
    return rows_[static_cast<size_t>(i)].cells[column];
}

void PlaylistModel::appendRow(PlaylistRow row) {
    if (full()) return;
    const int n = count();
    beginInsertRows(QModelIndex(), n, n);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void PlaylistModel::appendRows(std::vector<PlaylistRow> rows) {
    rows.resize(std::min(rows.size(), static_cast<size_t>(kMaxListRows - count())));
    if (rows.empty()) return;
    const int n = count();
    beginInsertRows(QModelIndex(), n, n + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (auto& r : rows) rows_.push_back(std::move(r));
    endInsertRows();
}

void PlaylistModel::clear() {
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void PlaylistModel::removeRowAt(int i) {
    if (i < 0 || i >= count()) return;
    beginRemoveRows(QModelIndex(), i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
}

int PlaylistModel::removeSelected() {
    int runs = 0;
    int selected = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].selected) continue;
        ++selected;
        if (i == 0 || !rows_[i - 1].selected) ++runs;
    }
    if (selected == 0) return 0;
    if (runs == 1) {
        int first = 0;
        while (!rows_[static_cast<size_t>(first)].selected) ++first;
        beginRemoveRows(QModelIndex(), first, first + selected - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + selected);
        endRemoveRows();
        return selected;
    }
    // Scattered rows: one reset is far cheaper for the views than one
    // removal notice per run.
    beginResetModel();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const PlaylistRow& r) { return r.selected; }),
                rows_.end());
    endResetModel();
    return selected;
}

void PlaylistModel::exchangeCells(int i, int j) {
    if (i == j || i < 0 || j < 0 || i >= count() || j >= count()) return;
    auto& a = rows_[static_cast<size_t>(i)];
    auto& b = rows_[static_cast<size_t>(j)];
    std::swap(a.cells, b.cells);
    std::swap(a.rawPath, b.rawPath);
    std::swap(a.plainPath, b.plainPath);
    emitRowChanged(i);
    emitRowChanged(j);
}

bool PlaylistModel::moveSelectedTo(int target) {
    target = std::clamp(target, 0, count());
    std::vector<int> picked;
    int before = 0;  // unselected rows above the target
    for (int i = 0; i < count(); ++i) {
        if (rows_[static_cast<size_t>(i)].selected)
            picked.push_back(i);
        else if (i < target)
            ++before;
    }
    bool inPlace = true;
    for (size_t k = 0; k < picked.size(); ++k)
        inPlace = inPlace && picked[k] == before + static_cast<int>(k);
    if (picked.empty() || inPlace) return false;
    std::vector<PlaylistRow> moved, rest;
    for (PlaylistRow& r : rows_) (r.selected ? moved : rest).push_back(std::move(r));
    emit layoutAboutToBeChanged();
    rows_.clear();
    rows_.insert(rows_.end(), std::make_move_iterator(rest.begin()),
                 std::make_move_iterator(rest.begin() + before));
    rows_.insert(rows_.end(), std::make_move_iterator(moved.begin()),
                 std::make_move_iterator(moved.end()));
    rows_.insert(rows_.end(), std::make_move_iterator(rest.begin() + before),
                 std::make_move_iterator(rest.end()));
    emit layoutChanged();
    return true;
}

void PlaylistModel::setPath(int i, const QString& path) {
    if (i < 0 || i >= count()) return;
    auto& r = rows_[static_cast<size_t>(i)];
    r.cells[kColPath] = path;
    r.rawPath.clear();
    emitRowChanged(i);
}

void PlaylistModel::setSelected(int i, bool on) {
    if (i >= 0 && i < count()) rows_[static_cast<size_t>(i)].selected = on;
}

void PlaylistModel::selectOnly(const std::vector<int>& rowsToSelect) {
    for (auto& r : rows_) r.selected = false;
    for (int i : rowsToSelect) setSelected(i, true);
}

std::vector<int> PlaylistModel::selectedRows() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i) {
        if (rows_[static_cast<size_t>(i)].selected) out.push_back(i);
    }
    return out;
}

void PlaylistModel::clearSelection() {
    for (auto& r : rows_) r.selected = false;
}

void PlaylistModel::sortByColumn(int column) {
    if (column < 0 || column >= kColumnCount || count() < 2) return;
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QString::compare(rows_[static_cast<size_t>(a)].cells[column],
                                rows_[static_cast<size_t>(b)].cells[column],
                                Qt::CaseInsensitive) < 0;
    });
    emit layoutAboutToBeChanged();
    std::vector<PlaylistRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newPos(rows_.size());
    for (size_t k = 0; k < order.size(); ++k) {
        newPos[static_cast<size_t>(order[k])] = static_cast<int>(k);
        sorted.push_back(std::move(rows_[static_cast<size_t>(order[k])]));
    }
    rows_ = std::move(sorted);
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(old.size());
    for (const QModelIndex& idx : old) {
        moved.append(index(newPos[static_cast<size_t>(idx.row())], idx.column()));
    }
    changePersistentIndexList(old, moved);
    emit layoutChanged();
}

void PlaylistModel::emitRowChanged(int i) {
    emit dataChanged(index(i, 0), index(i, kColumnCount - 1));
}

}  // namespace quorvex::playlist
