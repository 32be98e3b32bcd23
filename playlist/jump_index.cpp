#include "playlist/jump_index.h"

#include <algorithm>
#include <numeric>

#include "player/text_functions.h"
#include "playlist/playlist_model.h"
#include "playlist/row_builder.h"

namespace quorvex::playlist {

namespace {

bool IsKanaToShift(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E; }

// Answers kept for typing back and on.
constexpr size_t kRecentAnswers = 16;

// Blanks and control characters part words (and fields).
bool Parts(QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.category() == QChar::Other_Control; }

// The texts a row shows for a missing tag field are no words of its own.
bool Placeholder(const QString& cell) {
    for (const char* p : {kNoTitle, kNoName, kNoAlbum, kNotMpeg}) {
        if (cell == QLatin1String(p)) return true;
    }
    return false;
}

}  // namespace

QString FoldForSearch(QStringView text) {
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    QString out;
    if (ascii) {
        // NFKC leaves ASCII as it is and its case folding is lower case.
        out = text.toString();
        for (QChar& c : out) {
            if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() + 32);
        }
        return out;
    }
    out = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : out) {
        if (IsKanaToShift(c.unicode())) c = QChar(static_cast<char16_t>(c.unicode() + 0x60));
    }
    return out;
}

namespace {

// The words of a folded text.
QStringList SplitWords(const QString& folded) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool part = i == folded.size() || Parts(folded[i]);
        if (part && start >= 0) {
            words << folded.mid(start, i - start);
            start = -1;
        } else if (!part && start < 0) {
            start = i;
        }
    }
    return words;
}

}  // namespace

QStringList SearchWords(QStringView query) { return SplitWords(FoldForSearch(query)); }

JumpIndex::JumpIndex(const PlaylistModel& model, QObject* parent) : QObject(parent), model_(model) {
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { RowsAppended(first, last); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &JumpIndex::MarkStale);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &JumpIndex::MarkStale);
    connect(&model, &QAbstractItemModel::modelReset, this, &JumpIndex::MarkStale);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &JumpIndex::MarkStale);
    connect(&model, &QAbstractItemModel::dataChanged, this, &JumpIndex::MarkStale);
}

void JumpIndex::MarkStale() {
    stale_ = true;
    recent_.clear();
}

void JumpIndex::RowsAppended(int first, int last) {
    // Rows added at the end (the usual add) are folded on their own.
    if (stale_ || first != static_cast<int>(starts_.size()) - 1) {
        MarkStale();
        return;
    }
    recent_.clear();
    starts_.pop_back();
    for (int r = first; r <= last; ++r) FoldRow(r);
    starts_.push_back(text_.size());
}

void JumpIndex::FoldRow(int r) {
    auto add = [this](QStringView field) {
        const qsizetype at = text_.size();
        text_ += FoldForSearch(field);
        for (qsizetype i = at; i < text_.size(); ++i) {
            if (Parts(text_[i])) text_[i] = QLatin1Char(' ');
        }
        text_ += QLatin1Char('\n');
    };
    starts_.push_back(text_.size());
    const PlaylistRow& row = model_.row(r);
    // A row without a title is shown by its file name, matched below.
    for (int c : {kColTitle, kColArtist, kColAlbum}) {
        if (!Placeholder(row.cells[static_cast<size_t>(c)])) add(row.cells[static_cast<size_t>(c)]);
    }
    add(FileNameOf(row.path()));
}

void JumpIndex::Refresh() {
    if (!stale_) return;
    stale_ = false;
    recent_.clear();
    text_.clear();
    starts_.clear();
    const int n = model_.count();
    starts_.reserve(static_cast<size_t>(n) + 1);
    for (int r = 0; r < n; ++r) FoldRow(r);
    starts_.push_back(text_.size());
}

bool JumpIndex::RowHolds(int r, QStringView word) const {
    const auto from = starts_[static_cast<size_t>(r)];
    const auto to = starts_[static_cast<size_t>(r) + 1];
    return QStringView(text_).mid(from, to - from).contains(word);
}

std::vector<int> JumpIndex::Find(QStringView query) {
    Refresh();
    const QString folded = FoldForSearch(query);
    const QStringList words = SplitWords(folded);
    const int n = static_cast<int>(starts_.size()) - 1;
    std::vector<int> rows;
    if (words.isEmpty()) {
        rows.resize(static_cast<size_t>(n));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // Typing on: every match of the longer query matched the shorter one,
    // so the fewest rows of an answer to a start of it are enough to look at.
    const Answer* base = nullptr;
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->query == folded) return it->rows;
        if (folded.startsWith(it->query) && (base == nullptr || it->rows.size() < base->rows.size()))
            base = &*it;
    }
    if (base != nullptr && static_cast<int>(base->rows.size()) < n) {
        for (int r : base->rows) {
            bool all = true;
            for (const QString& w : words) {
                if (!(all = RowHolds(r, w))) break;
            }
            if (all) rows.push_back(r);
        }
    } else {
        // The first word over the whole text; each hit names its row and
        // the scan goes on at the next row.
        const QStringView all(text_);
        const QString& first = words.first();
        qsizetype at = 0;
        while ((at = all.indexOf(first, at)) >= 0) {
            const auto it = std::upper_bound(starts_.begin(), starts_.end(), at);
            const int r = static_cast<int>(it - starts_.begin()) - 1;
            bool all = true;
            for (qsizetype k = 1; k < words.size() && all; ++k) all = RowHolds(r, words[k]);
            if (all) rows.push_back(r);
            at = *it;
        }
    }
    if (recent_.size() >= kRecentAnswers) recent_.erase(recent_.begin());
    recent_.push_back({folded, rows});
    return rows;
}

}  // namespace quorvex::playlist
