// Finding rows of one list by what a reader takes for the same words: the
// texts are folded (NFKC, so full and half width agree; case folding;
// hiragana as katakana) once per row and kept until the list's rows change
// (rows appended at the end are folded on their own), so a keystroke folds
// only the query and scans the kept text.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quorvex::playlist {

class PlaylistModel;

// NFKC, then case folding, then hiragana U+3041..U+3096 and ゝゞ as their
// katakana (half-width katakana are full width after NFKC).
QString FoldForSearch(QStringView text);
// The folded words of a query: split on blanks (U+3000 too) and control
// characters, empty ones dropped.
QStringList SearchWords(QStringView query);

class JumpIndex : public QObject {
    Q_OBJECT
public:
    explicit JumpIndex(const PlaylistModel& model, QObject* parent = nullptr);

    // The rows, in list order, whose title, artist, album or file name
    // holds every word of query (each word in one of them); every row for a
    // query without words.
    std::vector<int> Find(QStringView query);
    // Folds the rows now when they changed since the last fold.
    void Refresh();
    bool stale() const { return stale_; }

private:
    void MarkStale();
    void RowsAppended(int first, int last);
    // Appends row r's folded fields and its start.
    void FoldRow(int r);
    // True when row r's folded text holds word.
    bool RowHolds(int r, QStringView word) const;

    const PlaylistModel& model_;
    // Every row's folded fields, each ended by a line feed (no word holds
    // one, so none spans two fields); row r from starts_[r] to starts_[r+1].
    QString text_;
    std::vector<qsizetype> starts_;
    bool stale_ = true;
    // The last queries (folded) and their rows, newest last: the same
    // query again (typing back) is answered from here, and a query that
    // only adds to one (typing on) looks among its rows alone.
    struct Answer {
        QString query;
        std::vector<int> rows;
    };
    std::vector<Answer> recent_;
};

}  // namespace quorvex::playlist
