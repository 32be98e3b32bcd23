#include "lyrics/form_lyrics.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "mainwindow/skin_widgets.h"
#include "platform/canvas.h"
#include "platform/window_placement.h"
#include "settings/option_controls.h"
#include "settings/window_dock.h"

namespace quorvex::lyrics {

namespace {

constexpr int kTwips = settings::kTwipsPerPixel;
constexpr int kFrameHeightPx = kFrameHeightTwips / kTwips;
constexpr int kFrameWidthPx = kFrameWidthTwips / kTwips;
// Room for the eight lines of a moment.
constexpr std::size_t kLyricsTextBytes = 16 * 1024;

}  // namespace

FormLyrics::FormLyrics(player::Player& player, MainWindow main, QWidget* parent)
    : QWidget(parent, Qt::Window),
      p_(player),
      main_(std::move(main)),
      picture7_(new mainwindow::PicturePanel(this)),
      family_(QStringLiteral("ＭＳ Ｐゴシック")) {
    platform::EnsureJapaneseFontSubstitutes();
    setWindowTitle(QStringLiteral("Quorvex - Lyrics"));
    windowFont_ = QFont(family_);
    windowFont_.setPointSize(9);
    picture7_->setToolTip(QStringLiteral("ダブルクリックで色を切り替え"));
    connect(picture7_, &mainwindow::PicturePanel::doubleClicked, this,
            [this](Qt::MouseButton button, QPoint) {
                if (button == Qt::LeftButton) StepLyricsColors();
            });
    resize(4500 / kTwips - kFrameWidthPx, 3000 / kTwips - kFrameHeightPx);
    ApplyScheme();
}

FormLyrics::~FormLyrics() = default;

QPlainTextEdit* FormLyrics::Text2() {
    if (text2_) return text2_;
    text2_ = new QPlainTextEdit(this);
    text2_->setReadOnly(true);
    text2_->setFrameShape(QFrame::NoFrame);
    text2_->hide();
    text2_->viewport()->installEventFilter(this);
    text2_->viewport()->setToolTip(picture7_->toolTip());
    text2_->setGeometry(rect());
    if (text2Font_) text2_->setFont(windowFont_);
    ApplyScheme();
    return text2_;
}

void FormLyrics::DrawLyrics() {
    // The lines whole: the record's 128 bytes would cut a long line.
    LyricsLines record{};
    std::vector<char> buffer(kLyricsTextBytes);
    p_.decoder().getLyricsText(&record, buffer.data(), static_cast<int32_t>(buffer.size()));
    const LyricsTexts lines = TextsOfBuffer(buffer.data(), buffer.size());
    const player::SharedState& sh = p_.shared();
    const bool karaokeOff = p_.options().FormOpt.Check10.ticked();
    if (sh.LyricsInWindow) {
        picture7_->ClearSurface();
        lastDraw_ = WindowDrawList(lines, sh.LyricsLine, karaokeOff,
                                   ColorFromNumber(sh.LyricsColor[1]),
                                   ColorFromNumber(sh.LyricsColor[2]), picture7_->size());
        painter_.Paint(picture7_->Surface(), windowFont_, lastDraw_);
        picture7_->Refresh();
    } else if (mainwindow::PicturePanel* panel = main_.lyricsPicture) {
        panel->ClearSurface();
        lastDraw_ = PanelDrawList(lines, karaokeOff, ColorFromNumber(sh.LyricsColor[3]),
                                  ColorFromNumber(sh.LyricsColor[4]), panel->size());
        painter_.Paint(panel->Surface(), panel->font(), lastDraw_);
        panel->Refresh();
    }
}

void FormLyrics::Arrange(bool force) {
    const settings::OptionsWindow& fo = p_.options().FormOpt;
    const int16_t present = p_.state().LyricsPresent;
    QTimer& timer6 = p_.timers().Timer6;
    const bool shownMain = MainVisible() || force;
    if (p_.shared().LyricsInWindow) {
        const bool wanted = fo.Check8.ticked() && shownMain && (!fo.Check11.ticked() || present > 0);
        if (!wanted) {
            if (isVisible()) hide();
            timer6.stop();
            return;
        }
        ShowPictureOrText();
        if (present == 0) {
            timer6.stop();
            ClearWindow();
        }
        if (!isVisible()) ShowLaidOut();
        update();
        return;
    }
    if (!(present == 1 && shownMain && fo.Check8.ticked())) {
        timer6.stop();
        if (main_.lyricsPicture) main_.lyricsPicture->ClearSurface();
    }
}

void FormLyrics::ShowPictureOrText() {
    const int16_t present = p_.state().LyricsPresent;
    picture7_->setVisible(present != 2);
    if (present == 2) {
        Text2()->setVisible(true);
    } else if (text2_) {
        text2_->setVisible(false);
    }
}

void FormLyrics::ShowLaidOut() {
    if (!placed_) ApplyGeometry(p_.options().FormLyrics);
    if (!isVisible()) {
        arrangePending_ = true;
        LayoutLyricsWindow();
    }
    show();
    if (main_.alwaysOnTop && main_.alwaysOnTop() && main_.setWindowOrder) {
        main_.setWindowOrder(this, 0);
    }
}

void FormLyrics::DisplayOptionClicked() {
    const settings::OptionsWindow& fo = p_.options().FormOpt;
    const int16_t present = p_.state().LyricsPresent;
    QTimer& timer6 = p_.timers().Timer6;
    if (p_.shared().LyricsInWindow) {
        if (fo.Check8.ticked() && (!fo.Check11.ticked() || present >= 1)) {
            ShowPictureOrText();
            const int16_t state = p_.state().PlayState;
            if (present == 1 && (state == player::kPlaying || state == player::kPaused)) {
                DrawLyrics();
                timer6.start();
            }
            ShowLaidOut();
        } else if (isVisible()) {
            hide();
            timer6.stop();
        }
        return;
    }
    if (present == 1 && fo.Check8.ticked()) {
        timer6.start();
    } else {
        timer6.stop();
        if (main_.lyricsPicture) main_.lyricsPicture->ClearSurface();
    }
}

void FormLyrics::SelfOptionClicked() {
    if (!p_.shared().LyricsInWindow) return;
    const settings::OptionsWindow& fo = p_.options().FormOpt;
    if (fo.Check8.ticked() && (!fo.Check11.ticked() || p_.state().LyricsPresent >= 1)) {
        ShowPictureOrText();
        if (!isVisible()) {
            ShowLaidOut();
            update();
        }
    } else if (isVisible()) {
        hide();
        p_.timers().Timer6.stop();
    }
}

int FormLyrics::InnerHeightTwips() const { return height() * kTwips; }

void FormLyrics::LayoutLyricsWindow() {
    if (!MainVisible() && !arrangePending_) return;
    arrangePending_ = false;
    const int lines = WindowLineCount(p_.shared().LyricsLine);
    const int32_t minimum = MinimumHeightTwips(lines);
    if (InnerHeightTwips() + kFrameHeightTwips < minimum) {
        // The resize event comes back here while the window shows.
        const bool pending = arrangePending_;
        arrangePending_ = true;
        resize(width(), minimum / kTwips - kFrameHeightPx);
        arrangePending_ = pending;
    }
    picture7_->setGeometry(rect());
    windowFont_.setPointSize(FontPointSize(height(), lines));
    text2Font_ = true;
    if (text2_) {
        text2_->setGeometry(rect());
        text2_->setFont(windowFont_);
    }
    if (p_.timers().Timer6.isActive()) DrawLyrics();
}

void FormLyrics::StepLyricsColors() {
    player::SharedState& sh = p_.shared();
    sh.LyricsColor[0] = NextColorScheme(sh.LyricsColor[0]);
    const ColorScheme& s = ColorSchemes()[static_cast<size_t>(sh.LyricsColor[0])];
    sh.LyricsColor[1] = ColorNumber(s.text);
    sh.LyricsColor[2] = ColorNumber(s.highlight);
    ApplyScheme();
    if (p_.timers().Timer6.isActive()) DrawLyrics();
}

void FormLyrics::ApplyScheme() {
    const int32_t n = p_.shared().LyricsColor[0];
    const ColorScheme& s = ColorSchemes()[n >= 0 && n <= 7 ? static_cast<size_t>(n) : 0];
    picture7_->SetBackground(QColor(s.background));
    if (!text2_) return;
    QPalette pal = text2_->palette();
    pal.setColor(QPalette::Base, QColor(s.background));
    pal.setColor(QPalette::Window, QColor(s.background));
    pal.setColor(QPalette::Text, QColor(s.text));
    text2_->setPalette(pal);
}

void FormLyrics::ClearWindow() {
    picture7_->ClearSurface();
    if (text2_) text2_->clear();
}

void FormLyrics::ClearPictures() {
    picture7_->ClearSurface();
    if (main_.lyricsPicture) main_.lyricsPicture->ClearSurface();
}

void FormLyrics::SetText2(const QString& text) {
    // The box shows each CR LF (or lone CR) as a line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace('\r', '\n');
    if (shown.isEmpty() && !text2_) return;  // an empty box when it is made
    Text2()->setPlainText(shown);
}

void FormLyrics::SetLyricsFont(const QString& family) {
    if (family.isEmpty()) return;
    family_ = family;
    windowFont_.setFamily(family);
    text2Font_ = true;
    if (text2_) text2_->setFont(windowFont_);
    if (mainwindow::PicturePanel* panel = main_.lyricsPicture) {
        QFont f = panel->font();
        f.setFamily(family);
        panel->setFont(f);
    }
    if (p_.timers().Timer6.isActive()) DrawLyrics();
}

void FormLyrics::LineCountChanged(int previous, int lines) {
    if (p_.timers().Timer6.isActive()) DrawLyrics();
    if (isMaximized()) return;
    const int32_t outer = height() * kTwips + kFrameHeightTwips;
    if (const auto h = RescaledHeightTwips(outer, previous, lines)) {
        resize(width(), std::max(1, *h / kTwips - kFrameHeightPx));
    }
}

void FormLyrics::ApplyGeometry(const settings::WindowModel& g) {
    placed_ = true;
    // The size first: a resize after the move would make the point the
    // client area's.
    resize(std::clamp(g.width / kTwips - kFrameWidthPx, 1, 4096),
           std::clamp(g.height / kTwips - kFrameHeightPx, 1, 4096));
    if (settings::RestoreDock(*this, g, main_.window)) return;
    if (g.left == 0 && g.top == 0 && main_.window != nullptr) {
        // No remembered position: beside the main window, apart from the others.
        platform::PlaceFirstTime(*this, *main_.window);
        return;
    }
    platform::RestoreFrame(*this, g.left / kTwips, g.top / kTwips, main_.window);
}

settings::WindowModel FormLyrics::Geometry() const {
    return {platform::FrameX(*this) * kTwips, platform::FrameY(*this) * kTwips,
            (width() + kFrameWidthPx) * kTwips,
            (height() + kFrameHeightPx) * kTwips, isVisible()};
}

void FormLyrics::setVisible(bool visible) {
    if (visible && !placed_) ApplyGeometry(p_.options().FormLyrics);
    QWidget::setVisible(visible);
}

void FormLyrics::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutLyricsWindow();
}

void FormLyrics::closeEvent(QCloseEvent* e) {
    if (p_.shared().AppClosing) {
        e->accept();
        return;
    }
    e->ignore();
    p_.options().FormOpt.Check8.setValue(0);
    hide();
}

bool FormLyrics::eventFilter(QObject* watched, QEvent* e) {
    if (text2_ && watched == text2_->viewport() && e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        StepLyricsColors();
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace quorvex::lyrics
