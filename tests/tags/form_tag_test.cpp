// The tag editor window: captions, colours, edits handed to the editor,
// focus, closing, and its attachment to the player's hooks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "player/player.h"
#include "tags/form_tag.h"
#include "tags/tag_binding.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/spine/test_app.h"

namespace quorvex::tags {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class TagWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        TagEditorPort port;
        port.state = &state;
        port.decoder = &decoder;
        port.RenameAllowed = [] { return true; };
        port.StandardFormat = [] { return QStringLiteral("(*N) *T"); };
        port.CriticalMessage = [this](const QString& m) { messages << m; };
        window = std::make_unique<FormTag>(port, appClosing);
        QStringList genres;
        for (int i = 0; i < 256; ++i) genres << QStringLiteral("G%1").arg(i);
        window->SetGenres(genres);
        state.CurrentFile = "/music/a.mp3";
    }
    QColor Base(QWidget* w) const { return w->palette().color(QPalette::Base); }
    QColor WindowColour() const { return window->palette().color(QPalette::Window); }

    player::PlayerState state;
    fakes::FakeDecoder decoder;  // tags read empty, writes fail
    bool appClosing = false;
    QStringList messages;
    std::unique_ptr<FormTag> window;
};

TEST_F(TagWindow, Captions) {
    EXPECT_EQ(window->windowTitle(), "Tag Information");
    const char* labels[12] = {"ﾀｲﾄﾙ", "ｱｰﾃｨｽﾄ", "ｱﾙﾊﾞﾑ", "ﾘﾘｰｽ",   "ｺﾒﾝﾄ",   "著作権",
                              "作成者", "ｿｰｽ",   "ｿﾌﾄｳｪｱ", "ｼﾞｬﾝﾙ", "ｷｰﾜｰﾄﾞ", "MpegInfo:"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(window->tagLabel(i)->text(), U(labels[i])) << i;
    const char* flags[6] = {"copyright", "original", "emphasis", "crcDisable", "extension",
                            "ReadOnly"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(window->infoLabel(i)->text(), flags[i]);
    EXPECT_EQ(window->id3Option()->text(), "ID3 Tag Info.");
    EXPECT_EQ(window->siOption()->text(), "SI Field Info.");
    EXPECT_EQ(window->addButton()->text(), U("追加"));
    EXPECT_EQ(window->updateButton()->text(), U("更 新"));
    EXPECT_EQ(window->updateButton()->toolTip(), U("ﾀｸﾞ情報を適用更新"));
    EXPECT_EQ(window->reloadButton()->text(), U("再読込"));
    EXPECT_EQ(window->reloadButton()->toolTip(), U("ﾀｸﾞ情報を再読込"));
    EXPECT_EQ(window->renameButton()->text(), U("変換"));
    EXPECT_EQ(window->renameButton()->toolTip(), U("ﾌｧｲﾙ名を変換"));
    EXPECT_EQ(window->convertButton()->text(), U("追加"));
    EXPECT_EQ(window->genreList()->count(), 256);
}

// Under a dark skin's palette, whose text is light, the white boxes still
// read: their text is black; the disabled ones take the window's colours.
TEST_F(TagWindow, TextOnTheWhiteBoxesReadsUnderALightTextPalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 24, 32));
    dark.setColor(QPalette::Text, QColor(200, 250, 255));
    dark.setColor(QPalette::WindowText, QColor(190, 240, 250));
    window->setPalette(dark);
    state.FileType = 103;
    window->Refresh();
    EXPECT_EQ(window->tagText(0)->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(window->proposal()->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(window->tagText(7)->palette().color(QPalette::Text), QColor(190, 240, 250));
    EXPECT_EQ(Base(window->tagText(7)), QColor(20, 24, 32));
    // Another palette later (a skin change): the disabled boxes follow.
    dark.setColor(QPalette::Window, QColor(180, 190, 200));
    window->setPalette(dark);
    EXPECT_EQ(Base(window->tagText(7)), QColor(180, 190, 200));
    EXPECT_EQ(Base(window->tagText(0)), QColor(Qt::white));
}

TEST_F(TagWindow, EnabledBoxesAreWhiteDisabledOnesTakeTheWindowColour) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(window->tagText(i)->isEnabled());
        EXPECT_EQ(Base(window->tagText(i)), WindowColour());
    }
    EXPECT_EQ(Base(window->genreList()), WindowColour());
    state.FileType = 103;
    window->Refresh();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(window->tagText(i)->isEnabled(), i < 5) << i;
        EXPECT_EQ(Base(window->tagText(i)), i < 5 ? QColor(Qt::white) : WindowColour()) << i;
    }
    EXPECT_EQ(Base(window->genreList()), QColor(Qt::white));
    EXPECT_EQ(Base(window->proposal()), QColor(Qt::white));
    EXPECT_TRUE(window->id3Option()->isChecked());
    EXPECT_FALSE(window->siOption()->isEnabled());
    // Zero-filled record: item 0, and the proposal from empty fields.
    EXPECT_EQ(window->genreList()->currentIndex(), 0);
    EXPECT_EQ(window->proposal()->text(), "() .mp3");
    state.FileType = 4;
    window->Refresh();
    EXPECT_TRUE(window->siOption()->isChecked());
    EXPECT_FALSE(window->id3Option()->isChecked());
    EXPECT_EQ(window->convertButton()->text(), U("削除"));
    window->Clear();
    EXPECT_FALSE(window->siOption()->isChecked());
    EXPECT_FALSE(window->siOption()->isEnabled());
}

// A dark skin's light text colours never land on the white of an enabled
// box, nor dark text on the window colour of a disabled one; a disabled box
// follows a new palette.
TEST_F(TagWindow, BoxTextReadsOnItsGroundUnderADarkPalette) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x1b, 0x20, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x10, 0x14, 0x20));
    dark.setColor(QPalette::Text, QColor(0xa0, 0xe0, 0xff));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    // The disabled boxes painted before take the new window colour.
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(Base(window->tagText(i)), dark.color(QPalette::Window)) << i;
    state.FileType = 103;
    window->Refresh();
    auto luminance = [](const QColor& c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (int i = 0; i < 10; ++i) {
        const QPalette p = window->tagText(i)->palette();
        EXPECT_GE(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5) << i;
    }
    QApplication::setPalette(before);
}

TEST_F(TagWindow, EditsReachTheEditorAndAFailedUpdateKeepsThem) {
    state.FileType = 103;
    window->show();
    window->Refresh();
    QTest::keyClicks(window->tagText(0), "Typed");
    EXPECT_EQ(window->editor().form().tagText[0].text, "Typed");
    window->genreList()->setCurrentIndex(5);
    emit window->genreList()->activated(5);
    EXPECT_EQ(window->editor().form().genreIndex, 5);
    QTest::mouseClick(window->updateButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{U("更新エラー")});
    EXPECT_EQ(window->tagText(0)->text(), "Typed");
    // Switching the view discards the edits.
    QTest::mouseClick(window->id3Option(), Qt::LeftButton);
    EXPECT_EQ(window->tagText(0)->text(), "");
    EXPECT_TRUE(window->id3Option()->isChecked());
}

TEST_F(TagWindow, FocusSelectsTheWholeText) {
    state.FileType = 103;
    window->show();
    window->Refresh();
    QLineEdit* box = window->tagText(2);
    box->setText("whole text");
    box->setCursorPosition(3);
    window->activateWindow();
    box->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->selectedText(), "whole text");
}

TEST_F(TagWindow, ClosingHidesUntilTheProgramCloses) {
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    window->show();
    appClosing = true;
    EXPECT_TRUE(window->close());
}

TEST(TagAttach, HooksServeTheWindow) {
    testing::TestApp();
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player p(decoder, mci, view, options);
    player::PlayerState& st = p.state();
    TagEditorPort port;
    port.state = &st;
    port.decoder = &decoder;
    FormTag w(port, p.shared().AppClosing);
    player::Hooks& hooks = p.hooks();
    QWidget* forwarded = nullptr;
    AttachTagEditor(hooks, w, p, [&forwarded](QWidget* x) { forwarded = x; });
    EXPECT_EQ(forwarded, &w);
    ASSERT_TRUE(hooks.windows.Window);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Tag), &w);
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::List), nullptr);

    options.FormTag.left = 1500;
    options.FormTag.top = 3000;
    QStringList names(256, QString());
    names[1] = "Classic Rock";
    hooks.startup.FillGenreList(names);
    EXPECT_EQ(w.genreList()->count(), 256);
    EXPECT_EQ(w.genreList()->itemText(1), "Classic Rock");
    EXPECT_EQ(w.pos(), QPoint(100, 200));

    w.show();
    // The main window's refresh is RefreshTagWindow.
    st.CurrentFile = "/m/a.mp3";
    st.FileType = 3;
    hooks.windows.RefreshStreamInfo();
    EXPECT_TRUE(w.addButton()->isEnabled());
    // An open editor follows the player's news of the track.
    emit p.tagInfoCleared();
    EXPECT_FALSE(w.addButton()->isEnabled());
    st.FileType = 203;
    emit p.tagInfoChanged();
    EXPECT_TRUE(w.id3Option()->isChecked());

    w.move(30, 45);
    hooks.shutdown.HideSecondaryWindows();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(options.FormTag.left, 30 * 15);
    EXPECT_EQ(options.FormTag.top, 45 * 15);
}

}  // namespace
}  // namespace quorvex::tags
