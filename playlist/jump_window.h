// "曲へジャンプ" (FormJump): one text box and the rows of the current list
// that hold its words, narrowed as the user types. Enter or a double click
// chooses a row, Up and Down move among the rows from the text box, Esc
// closes. The results come from one JumpIndex per list.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

#include "playlist/jump_index.h"
#include "playlist/playlists.h"

namespace quorvex::playlist {

class JumpResults;

class JumpWindow : public QWidget {
    Q_OBJECT
public:
    explicit JumpWindow(Playlists& lists, QWidget* parent = nullptr);
    ~JumpWindow() override;

    // Shows the window (or brings it forward) with its text selected and
    // the results of the current list.
    void Open();
    // Runs the query of the text box over the current list (with the input
    // method's text still being composed, where there is some).
    void Update();
    // Chooses the result at the cursor (the first one when none is).
    void ChooseCurrent();

    QLineEdit* queryBox() const { return box_; }
    QListView* resultView() const { return view_; }
    // The list the results are of and their rows, in list order.
    int resultList() const { return list_; }
    const std::vector<int>& resultRows() const;

signals:
    // A row of list list was chosen to play.
    void rowChosen(int list, int row);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void choose(int result);

    Playlists& lists_;
    std::array<JumpIndex*, 3> index_{};
    QLineEdit* box_;
    QListView* view_;
    QLabel* count_;
    JumpResults* results_;
    // Changes of the shown list's rows update an open window once they
    // have settled (an add of many rows changes them many times).
    QTimer settle_;
    int list_ = 0;
    // The box's text with the input method's composition in it ("" when
    // nothing is being composed).
    QString composing_;
    bool placed_ = false;
};

}  // namespace quorvex::playlist
