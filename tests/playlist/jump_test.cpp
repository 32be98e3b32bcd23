// Jumping to a track: the folding of the rows' texts and the query (width,
// case, kana), words that must all match, the cache following the rows, and
// the jump window over a real player: typing narrows, Enter plays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/random_source.h"
#include "player/player.h"
#include "playlist/jump_index.h"
#include "playlist/player_binding.h"
#include "playlist/playlist_window.h"
#include "playlist/row_builder.h"
#include "playlist/window_binding.h"
#include "settings/settings_file.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "../support/qt_printers.h"

namespace quorvex::playlist {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Text committed into a box one character at a time, as an input method
// hands it over.
void Type(QWidget* box, const QString& text) {
    for (QChar c : text) {
        QInputMethodEvent e;
        e.setCommitString(QString(c));
        QApplication::sendEvent(box, &e);
    }
}

PlaylistRow Row(const char* title, const char* artist, const char* album, const char* path) {
    PlaylistRow r;
    r.cells = {U(title), U(artist), U(album), QStringLiteral("03:10"), U(path)};
    return r;
}

// Rows as tag mode and file-name mode make them, placeholders included.
void FillRows(PlaylistModel& m) {
    m.appendRow(Row("テスト", "初音ミク", "ベスト", "/music/a/01.mp3"));              // 0
    m.appendRow(Row("ﾃｽﾄ・ﾊﾟﾀｰﾝ", "ｶﾗｵｹ", "----", "/music/a/02.mp3"));              // 1
    m.appendRow(Row("てすとの日", "スピッツ", "ABC", "/music/b/03.mp3"));             // 2
    m.appendRow(Row("ＡＢＣの歌", "Ｔｏｍ", "- no name -", "/music/b/04.mp3"));       // 3
    m.appendRow(Row("Easy As abc", "The Jackson 5", "Diana Ross Presents", "/x/05.mp3"));  // 4
    m.appendRow(Row(kNoTitle, kNoName, kNoAlbum, "/music/secret/ひみつのうた.mp3"));   // 5
    m.appendRow(Row("いすゞの唄", "Ｄｅｍｏ", "データ集", "/music/c/07.wav"));          // 6
    m.appendRow(Row("Café Olé", "Straße", "ΣΊΣΥΦΟΣ", "/music/c/08.mp3"));            // 7
}

TEST(FoldForSearchTest, WidthCaseAndKana) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ﾃｽﾄ", "テスト"},         {"てすと", "テスト"},        {"ＡＢＣ", "abc"},
        {"ﾃﾞｰﾀ", "データ"},        {"で\u3099", "デ\u3099"},    {"いすゞ", "イスヾ"},
        {"ゝ", "ヽ"},              {"ÉCOLE", "école"},        {"Ｔｏｍ　Ｄ", "tom d"},
        {"ヴ", "ヴ"},              {"ゔ", "ヴ"},                 {"①", "1"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(FoldForSearch(U(in)), U(want)) << in;
    EXPECT_EQ(SearchWords(U("  ﾃｽﾄ　abc\tx\ny  ")),
              (QStringList{U("テスト"), "abc", "x", "y"}));
    EXPECT_TRUE(SearchWords(U(" \u3000 ")).isEmpty());
}

TEST(JumpIndexTest, FoldedQueriesOverRealRows) {
    PlaylistModel m;
    FillRows(m);
    JumpIndex index(m);
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        {"テスト", {0, 1, 2}},         // full width, half width and hiragana rows alike
        {"ﾃｽﾄ", {0, 1, 2}},
        {"てすと", {0, 1, 2}},
        {"ﾊﾟﾀｰﾝ", {1}},
        {"パターン", {1}},
        {"abc", {2, 3, 4}},            // album "ABC", title "ＡＢＣ", title "abc"
        {"ＡＢＣ", {2, 3, 4}},
        {"AbC", {2, 3, 4}},
        {"てすと ａｂｃ", {2}},        // every word, each in some field
        {"ABC　てすと", {2}},          // ideographic space parts words too
        {"tom ＡＢＣ", {3}},
        {"ひみつ", {5}},               // only in the file name
        {"ヒミツノウタ", {5}},
        {".mp3", {0, 1, 2, 3, 4, 5, 7}},
        {"イスヾ", {6}},
        {"でーた", {6}},
        {"STRAẞE", {7}},
        {"σίσυφος", {7}},
        {"café", {7}},
        {"music", {}},                 // folders are not searched
        {"no title", {}},              // nor the placeholder texts
        {"----", {}},
        {"テストab", {}},              // no word spans two fields or two words
        {"ミクベスト", {}},
        {"zzz", {}},
        {"テスト zzz", {}},
    };
    for (const auto& [query, want] : cases) EXPECT_EQ(index.Find(U(query)), want) << query;
    EXPECT_EQ(index.Find(U("")), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(index.Find(U(" \u3000")).size(), 8u);
}

// Typing on looks among the last rows only; typing back, another word or a
// change of the rows looks at all of them again.
TEST(JumpIndexTest, TypingOnAndRowChanges) {
    PlaylistModel m;
    FillRows(m);
    JumpIndex index(m);
    EXPECT_EQ(index.Find(U("t")), (std::vector<int>{3, 4, 7}));
    EXPECT_EQ(index.Find(U("th")), (std::vector<int>{4}));
    EXPECT_EQ(index.Find(U("t")), (std::vector<int>{3, 4, 7}));
    EXPECT_EQ(index.Find(U("て")), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(index.Find(U("てす")), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(index.Find(U("てすとの")), (std::vector<int>{2}));
    EXPECT_FALSE(index.stale());

    // A row added between two keystrokes is found by the longer query, and
    // by a query answered before (appended rows are folded on their own).
    m.appendRow(Row("テストの朝", "", "", "/m/09.mp3"));
    EXPECT_EQ(index.Find(U("てすとの日")), (std::vector<int>{2}));
    EXPECT_EQ(index.Find(U("てすとの")), (std::vector<int>{2, 8}));
    std::vector<PlaylistRow> more;
    more.push_back(Row("Ｔｅｓｔ", "", "", "/m/10.mp3"));
    more.push_back(Row("てすと", "", "", "/m/11.mp3"));
    m.appendRows(std::move(more));
    EXPECT_FALSE(index.stale());
    EXPECT_EQ(index.Find(U("テスト")), (std::vector<int>{0, 1, 2, 8, 10}));
    EXPECT_EQ(index.Find(U("test")), (std::vector<int>{9}));
    EXPECT_EQ(index.Find(U("11")), (std::vector<int>{10}));
    m.removeRowAt(10);
    m.removeRowAt(9);
    EXPECT_TRUE(index.stale());
    m.setPath(8, U("/m/ひみつ2.mp3"));
    EXPECT_EQ(index.Find(U("ひみつ")), (std::vector<int>{5, 8}));
    m.exchangeCells(5, 8);
    EXPECT_EQ(index.Find(U("ひみつ")), (std::vector<int>{5, 8}));
    EXPECT_EQ(index.Find(U("朝")), (std::vector<int>{5}));
    m.setSelected(2, true);
    m.removeSelected();
    EXPECT_EQ(index.Find(U("てすと")), (std::vector<int>{0, 1, 4}));
    m.clear();
    EXPECT_TRUE(index.Find(U("")).empty());
    EXPECT_TRUE(index.Find(U("て")).empty());
}

// The jump window over the playlists bound to the real player (fake
// engines), opened from the playlist window.
class JumpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "jump_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    JumpWindowTest() : player(decoder, mci, view, options) {
        player.hooks().player.LetEventsRun = [] {};
        AttachPlaylists(player.hooks(), lists, player, random);
        window = std::make_unique<PlaylistWindow>(lists, MakeWindowPort(player));
        jump = std::make_unique<JumpWindow>(lists);
        AttachJumpWindow(player.hooks(), *jump, *window);
        const char* const titles[] = {"ﾃｽﾄ", "Hello", "てすと二", "ＡＢＣ", "テスト三"};
        for (int i = 0; i < 5; ++i) {
            const QString path = dir.path() + QString("/%1.mp3").arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            decoder.tracks[path] = fakes::FakeTrack{};
            PlaylistRow r = Row(titles[i], "", "", "");
            r.cells[kColPath] = path;
            lists.list(1).appendRow(r);
            paths << path;
        }
        lists.list(0).appendRow(Row("テスト", "", "", "/elsewhere/t.mp3"));
        window->SwitchView(2);  // list B
        window->show();
    }
    int plays() const { return static_cast<int>(decoder.calls.count("play")); }

    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    platform::RandomSource random{7};
    Playlists lists;
    std::unique_ptr<PlaylistWindow> window;
    std::unique_ptr<JumpWindow> jump;
    QStringList paths;
};

TEST_F(JumpWindowTest, TypingNarrowsAndEnterPlaysTheRow) {
    EXPECT_EQ(player.hooks().windows.Window(player::SecondaryWindow::Jump), jump.get());
    // J in the playlist window (its "ジャンプ" item's key).
    EXPECT_EQ(window->menuJump->text(), U("ジャンプ"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->PlayView(1)->setFocus();
    QTest::keyClick(window->PlayView(1), Qt::Key_J);
    ASSERT_TRUE(jump->isVisible());
    EXPECT_EQ(jump->windowTitle(), U("曲へジャンプ"));
    EXPECT_EQ(jump->resultList(), 1);
    EXPECT_EQ(jump->resultRows().size(), 5u);  // nothing typed: the whole list

    QLineEdit* box = jump->queryBox();
    Type(box, U("て"));
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
    Type(box, U("す"));
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
    Type(box, U("と二"));
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{2}));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(jump->resultView()->model()->data(jump->resultView()->model()->index(1, 0)).toString(),
              U("3. てすと二"));

    // Down twice from the text box, then Enter: the third match plays as a
    // double click on its row would.
    QSignalSpy changed(&player, &player::Player::trackChanged);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(jump->resultView()->currentIndex().row(), 2);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(player.state().CurrentFile, paths[4]);
    EXPECT_EQ(player.state().ListPos[1], 4);
    EXPECT_EQ(player.state().TrackFromList, 1);
    EXPECT_EQ(player.state().PlayState, 1);
    EXPECT_EQ(plays(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(jump->isVisible());
    EXPECT_EQ(window->PlayView(1)->currentIndex().row(), 4);
}

TEST_F(JumpWindowTest, DoubleClickEscAndTheCdView) {
    // From the CD view the chosen row's list is shown again, so the next
    // track follows the list, not the CD.
    window->SwitchView(4);
    ASSERT_TRUE(player.state().PlayFromCdList);
    jump->Open();
    Type(jump->queryBox(), U("ＨＥＬＬＯ"));
    ASSERT_EQ(jump->resultRows(), (std::vector<int>{1}));
    QListView* v = jump->resultView();
    const QRect first = v->visualRect(v->model()->index(0, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(plays(), 0);  // one click only moves the cursor
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(player.state().CurrentFile, paths[1]);
    EXPECT_FALSE(player.state().PlayFromCdList);
    EXPECT_EQ(window->currentView(), 2);
    EXPECT_EQ(plays(), 1);

    // Esc closes without playing; opened again the text is kept, selected.
    jump->Open();
    EXPECT_EQ(jump->queryBox()->selectedText(), U("ＨＥＬＬＯ"));
    QTest::keyClick(jump->queryBox(), Qt::Key_Escape);
    EXPECT_FALSE(jump->isVisible());
    EXPECT_EQ(plays(), 1);

    // No match: Enter plays nothing.
    jump->Open();
    Type(jump->queryBox(), U("zzz"));
    EXPECT_TRUE(jump->resultRows().empty());
    QTest::keyClick(jump->queryBox(), Qt::Key_Return);
    EXPECT_EQ(plays(), 1);
}

// Kana still being composed in the input method narrow the results; the
// commit keeps them, a cancelled composition gives the box's text back.
TEST_F(JumpWindowTest, CompositionNarrowsBeforeTheCommit) {
    jump->Open();
    QLineEdit* box = jump->queryBox();
    auto compose = [box](const char* preedit) {
        QInputMethodEvent e(U(preedit), {});
        QApplication::sendEvent(box, &e);
    };
    compose("て");
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
    compose("てすと二");
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{2}));
    EXPECT_TRUE(box->text().isEmpty());
    Type(box, U("てすと二"));  // committed
    EXPECT_EQ(box->text(), U("てすと二"));
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{2}));
    QTest::keyClick(box, Qt::Key_Backspace);
    compose("zz");
    EXPECT_TRUE(jump->resultRows().empty());
    compose("");  // cancelled
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
}

// Rows that change while the window is open are found once they settle, a
// choice over changed rows looks again instead of playing a stale row, and
// a list switched to meanwhile is followed.
TEST_F(JumpWindowTest, RowsChangingWhileOpen) {
    jump->Open();
    Type(jump->queryBox(), U("テスト"));
    ASSERT_EQ(jump->resultRows(), (std::vector<int>{0, 2, 4}));
    lists.list(1).setSelected(0, true);
    lists.list(1).removeSelected();
    QTest::keyClick(jump->queryBox(), Qt::Key_Return);
    EXPECT_EQ(plays(), 0);
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{1, 3}));
    lists.list(1).appendRow(Row("てすと四", "", "", "/none.mp3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return jump->resultRows().size() == 3; }, 2000));

    // Another list shown meanwhile: brought forward, it shows that list's rows.
    window->SwitchView(1);
    jump->Open();
    EXPECT_EQ(jump->resultList(), 0);
    EXPECT_EQ(jump->resultRows(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace quorvex::playlist
