// The lyrics window FormLyrics ("Quorvex - Lyrics") and the skin panel's
// drawing: Picture7 shows the timed lines (1, 3 or 5 rows), Text2 the
// untimed text; the panel LyricsPicture of a skin that has one shows the
// current line. The Timer6 tick (DrawLyrics), the arranger, the layout on
// resize and the colour step. UI thread only.
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

#include "lyrics/lyrics_display.h"
#include "player/player.h"

class QPlainTextEdit;

namespace quorvex::mainwindow {
class PicturePanel;
}

namespace quorvex::lyrics {

class FormLyrics : public QWidget {
    Q_OBJECT
  public:
    // What the window needs of the main window; unset entries read false
    // or do nothing.
    struct MainWindow {
        std::function<bool()> visible;
        // The main menu's always-on-top item menuMain(0).
        std::function<bool()> alwaysOnTop;
        // SetWindowOrder(window, mode).
        std::function<void(QWidget*, int16_t)> setWindowOrder;
        // The skin's lyrics panel LyricsPicture (nullptr: none).
        mainwindow::PicturePanel* lyricsPicture = nullptr;
        // The main window itself: a first opening (no remembered position)
        // goes beside it rather than under it at 0,0 (nullptr: not moved).
        const QWidget* window = nullptr;
    };

    FormLyrics(player::Player& player, MainWindow main, QWidget* parent = nullptr);
    ~FormLyrics() override;

    // The Timer6 tick: the lines of the moment into Picture7 or the panel.
    void DrawLyrics();
    // ArrangeLyrics: shows or hides the window (or clears the panel) for
    // the current lyrics; force lets the window appear while the main
    // window is hidden.
    void Arrange(bool force);
    // LayoutLyricsWindow: minimum height, the pictures' size and font size.
    void LayoutLyricsWindow();
    // StepLyricsColors: the next colour scheme, applied.
    void StepLyricsColors();
    // Clears Picture7 and empties Text2; ClearPictures also clears the panel.
    void ClearWindow();
    void ClearPictures();
    void SetText2(const QString& text);
    // The lyrics font (the options' font name) for the window and the panel.
    void SetLyricsFont(const QString& family);
    // The line-count option: LyricsLine becomes `lines` (done by the
    // option's own handler); redraws and rescales the height.
    void LineCountChanged(int previous, int lines);

    // The lyrics options' window part: "歌詞表示" (Check8) and
    // "自動OPEN/CLOSE" (Check11) clicked, after their own handlers.
    void DisplayOptionClicked();
    void SelfOptionClicked();

    // Geometry in twips as the settings hold it (outer size, frame included).
    void ApplyGeometry(const settings::WindowModel& g);
    settings::WindowModel Geometry() const;
    // Whether the settings' geometry has been applied (the window placed
    // the first time it shows).
    bool Placed() const { return placed_; }

    mainwindow::PicturePanel* Picture7() const { return picture7_; }
    // The text box, made when first needed (it costs the start a text
    // document and its font lookups).
    QPlainTextEdit* Text2();
    // The last draw list (what the tick drew), for tests and the bench.
    const std::vector<TextItem>& LastDrawList() const { return lastDraw_; }
    QFont WindowFont() const { return windowFont_; }

    // However it is shown first, it takes its place first.
    void setVisible(bool visible) override;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    bool MainVisible() const { return main_.visible && main_.visible(); }
    void ApplyScheme();
    // Picture7 or Text2 for the kind of lyrics held.
    void ShowPictureOrText();
    // Shows the hidden window laid out, on top when the main window is.
    void ShowLaidOut();
    int InnerHeightTwips() const;

    player::Player& p_;
    MainWindow main_;
    mainwindow::PicturePanel* picture7_;
    QPlainTextEdit* text2_ = nullptr;
    bool text2Font_ = false;  // the box takes windowFont_ (after a layout or font)
    LyricsPainter painter_;
    QFont windowFont_;
    QString family_;
    bool arrangePending_ = false;  // LyricsArrangePending
    bool placed_ = false;          // the settings' geometry applied
    std::vector<TextItem> lastDraw_;
};

}  // namespace quorvex::lyrics
