#include "playlist/jump_window.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/window_placement.h"
#include "player/text_functions.h"
#include "playlist/row_builder.h"

namespace quorvex::playlist {

namespace {
// Rows added or removed while the window is open update it after this pause.
constexpr int kSettleMs = 250;
}  // namespace

// The results as one line each: "12. title - artist", the title as the
// list shows it.
class JumpResults : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void set(const PlaylistModel* model, std::vector<int> rows) {
        beginResetModel();
        model_ = model;
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<int>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (model_ == nullptr || !index.isValid() || index.row() >= rowCount()) return {};
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        const int r = rows_[static_cast<size_t>(index.row())];
        if (r >= model_->count()) return {};
        const PlaylistRow& row = model_->row(r);
        if (role == Qt::ToolTipRole) return row.path();
        QString text = QStringLiteral("%1. ").arg(r + 1);
        const QString& artist = row.cells[kColArtist];
        const QString name = FileNameOf(row.path());
        if (artist == name && row.cells[kColTitle] == FolderOf(row.path())) {
            text += name;  // the file-name layout: folder and name
        } else {
            text += model_->data(model_->index(r, kColTitle), Qt::DisplayRole).toString();
            if (!artist.isEmpty() && artist != QLatin1String(kNoName) &&
                artist != QLatin1String(kNotMpeg))
                text += QStringLiteral(" - ") + artist;
        }
        return text.size() > 512 ? text.left(512) : text;
    }

private:
    const PlaylistModel* model_ = nullptr;
    std::vector<int> rows_;
};

JumpWindow::JumpWindow(Playlists& lists, QWidget* parent)
    : QWidget(parent, Qt::Window), lists_(lists) {
    setObjectName(QStringLiteral("FormJump"));
    setWindowTitle(QString::fromUtf8("曲へジャンプ"));
    resize(360, 400);

    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("Text1"));
    box_->setPlaceholderText(QString::fromUtf8("曲名・アーティスト名・アルバム名・ファイル名"));
    box_->setClearButtonEnabled(true);
    for (QAction* clear : box_->findChildren<QAction*>()) clear->setToolTip(QString::fromUtf8("入力を消去"));
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("List1"));
    view_->setUniformItemSizes(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_ = new JumpResults(this);
    view_->setModel(results_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Label1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(box_);
    layout->addWidget(view_, 1);
    layout->addWidget(count_);

    for (int i = 0; i < 3; ++i) {
        auto* index = new JumpIndex(lists_.list(i), this);
        index_[static_cast<size_t>(i)] = index;
        PlaylistModel* m = &lists_.list(i);
        auto changed = [this, i] {
            if (isVisible() && i == list_) settle_.start();
        };
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            connect(m, signal, this, changed);
        }
        connect(m, &QAbstractItemModel::modelReset, this, changed);
        connect(m, &QAbstractItemModel::layoutChanged, this, changed);
        connect(m, &QAbstractItemModel::dataChanged, this, changed);
    }
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { Update(); });

    connect(box_, &QLineEdit::textChanged, this, [this] { Update(); });
    connect(view_, &QListView::doubleClicked, this,
            [this](const QModelIndex& idx) { choose(idx.row()); });
    box_->installEventFilter(this);
    view_->installEventFilter(this);
}

JumpWindow::~JumpWindow() = default;

const std::vector<int>& JumpWindow::resultRows() const { return results_->rows(); }

void JumpWindow::Open() {
    if (isVisible()) Update();
    show();
    raise();
    activateWindow();
    box_->setFocus();
    box_->selectAll();
}

void JumpWindow::showEvent(QShowEvent* e) {
    if (!placed_) {
        placed_ = true;
        if (const QWidget* main = platform::Anchor()) platform::PlaceFirstTime(*this, *main);
    }
    Update();
    box_->setFocus();
    box_->selectAll();
    QWidget::showEvent(e);
}

bool JumpWindow::event(QEvent* e) {
    // Brought forward while open (J again): the list shown may have changed.
    if (e->type() == QEvent::WindowActivate &&
        list_ != std::clamp(static_cast<int>(lists_.port().state.CurrentListNo), 0, 2))
        Update();
    return QWidget::event(e);
}

void JumpWindow::Update() {
    settle_.stop();
    list_ = std::clamp(static_cast<int>(lists_.port().state.CurrentListNo), 0, 2);
    const PlaylistModel& model = lists_.list(list_);
    const QString query = composing_.isEmpty() ? box_->text() : composing_;
    results_->set(&model, index_[static_cast<size_t>(list_)]->Find(query));
    const int n = results_->rowCount();
    if (n > 0) view_->setCurrentIndex(results_->index(0));
    count_->setText(QString::fromUtf8("%1 / %2 曲").arg(n).arg(model.count()));
}

void JumpWindow::ChooseCurrent() {
    const QModelIndex at = view_->currentIndex();
    choose(at.isValid() ? at.row() : 0);
}

void JumpWindow::choose(int result) {
    const std::vector<int>& rows = results_->rows();
    if (result < 0 || result >= static_cast<int>(rows.size())) return;
    // Rows that changed since the results were made are looked up again.
    if (index_[static_cast<size_t>(list_)]->stale() || settle_.isActive()) {
        Update();
        return;
    }
    const int list = list_;
    const int row = rows[static_cast<size_t>(result)];
    hide();
    emit rowChosen(list, row);
}

bool JumpWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == box_ && e->type() == QEvent::InputMethod) {
        // Kana being composed narrow the results before they are committed:
        // the composition stands where the selection or the cursor is.
        const auto* im = static_cast<const QInputMethodEvent*>(e);
        QString text = box_->text();
        const bool selected = box_->hasSelectedText();
        const int at = selected ? box_->selectionStart() : box_->cursorPosition();
        if (selected) text.remove(at, box_->selectedText().size());
        const QString was = composing_;
        composing_ = im->commitString().isEmpty() && !im->preeditString().isEmpty()
                         ? text.insert(at, im->preeditString())
                         : QString();
        if (composing_ != was && (!composing_.isEmpty() || im->commitString().isEmpty())) Update();
        return QWidget::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    switch (k->key()) {
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ChooseCurrent();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The arrows move among the results from the text box (with
            // Alt they are the main window's keys).
            if (watched == box_ && mods == Qt::NoModifier) {
                QKeyEvent copy(QEvent::KeyPress, k->key(), Qt::NoModifier);
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace quorvex::playlist
