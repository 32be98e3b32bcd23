// FormOpt "Option": the tool bar Toolbar1 whose four buttons show one of the
// pages optFrame(0..3) ("画面表示", "歌詞表示", "再生設定", "拡張設定"), and
// Command2 "閉じる". Every control shows one object of settings::OptionsWindow
// and hands a user's change to it, so the object's handler runs exactly as
// when a menu item or the settings reader sets it; whatever sets an object,
// the window follows it. The window keeps the label texts of its scroll
// bars; the font and folder buttons and the format list go through the
// shell. Closing only hides it until the program shuts down.
#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedLayout;
class QToolBar;
class QVBoxLayout;

namespace quorvex::platform {
class Shell;
}

namespace quorvex::settings {

struct OptionsWindow;
class CheckBox;
class OptionGroup;
class ScrollBar;
class TextBox;

class FormOpt : public QWidget {
    Q_OBJECT
  public:
    // appClosing: the shared AppClosing flag (closing unloads only when set).
    FormOpt(OptionsWindow& controls, platform::Shell& shell, const bool& appClosing,
            QWidget* parent = nullptr);
    ~FormOpt() override;

    // Whether the window has been shown (and so placed) yet.
    bool Placed() const { return placed_; }

    // Toolbar1 button k (1..4) clicked: shows optFrame(k - 1) only.
    void ShowPage(int k);

    // Controls, for tests and screenshots.
    QToolBar* Toolbar1() const { return toolbar_; }
    QAbstractButton* ToolbarButton(int k) const;  // 1..4
    QWidget* optFrame(int i) const { return pages_[i]; }
    QPushButton* Command2() const { return close_; }
    // Command1 (lyrics folder), Command3 (format list), Command4 (font),
    // Command5 (picture folder).
    QPushButton* Command(int n) const;
    QLabel* SubLabel(int n) const;
    QLabel* Label(int n) const;  // Label1, Label2
    QCheckBox* Check(int n) const;
    QScrollBar* HScroll(int n) const;
    // FftOption, LineOption, hukaOption, VolOption by their model group.
    QRadioButton* Option(const OptionGroup& group, int index) const;
    QLineEdit* Text(const TextBox& box) const;
    // Adds a row (a widget or a layout) at the end of the extended page.
    void AddExtendedRow(QWidget* row);
    void AddExtendedRow(QLayout* row);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void setVisible(bool visible) override;

  private:
    QWidget* NewPage(const QString& caption);
    QCheckBox* AddCheck(int n, CheckBox& box, const QString& caption);
    QScrollBar* AddScroll(int n, ScrollBar& bar, int largeStep);
    QRadioButton* AddOption(OptionGroup& group, int index, const QString& caption);
    QLineEdit* AddText(TextBox& box);
    QLabel* AddLabel(int n, const QString& text);
    QPushButton* AddCommand(int n, const QString& caption);
    void BuildDisplayPage();
    void BuildLyricsPage();
    void BuildPlaybackPage();
    void BuildExtendedPage();
    void WatchControls();
    // A label that shows a scroll bar's value, and whether it follows the thumb.
    struct BarLabel {
        int n;
        QString (*text)(int);
        ScrollBar& bar;
        bool followsThumb;
    };
    std::vector<BarLabel> BarLabels();
    void SetLabels();
    // Shows every control's value and enabled state.
    void Sync();

    OptionsWindow& c_;
    platform::Shell& shell_;
    const bool& appClosing_;
    QToolBar* toolbar_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    std::array<QWidget*, 4> pages_{};
    QVBoxLayout* extended_ = nullptr;
    QPushButton* close_ = nullptr;
    std::map<int, QPushButton*> commands_;
    std::map<int, QLabel*> labels_;
    std::map<int, std::pair<QCheckBox*, CheckBox*>> checks_;
    std::map<int, std::pair<QScrollBar*, ScrollBar*>> scrolls_;
    std::map<const OptionGroup*, std::map<int, QRadioButton*>> options_;
    std::map<const TextBox*, QLineEdit*> texts_;
    // The value a thumb drag started from, per scroll bar.
    std::map<const ScrollBar*, int> dragFrom_;
    bool placed_ = false;
};

}  // namespace quorvex::settings
