#include "settings/form_opt.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/canvas.h"
#include "platform/shell.h"
#include "platform/window_placement.h"
#include "settings/option_window_rules.h"
#include "settings/options.h"
#include "settings/window_dock.h"

namespace quorvex::settings {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Label1 and Label2 share the label table with the SubLabels.
constexpr int kNamedLabel = 1000;
constexpr int kScrollWidth = 130;

// A label wide enough for the widest text it will show.
void FitWidth(QLabel* label, std::initializer_list<QString> texts) {
    int width = 0;
    for (const QString& t : texts)
        width = std::max(width, label->fontMetrics().horizontalAdvance(t));
    label->setMinimumWidth(width + 4);
}

}  // namespace

FormOpt::FormOpt(OptionsWindow& controls, platform::Shell& shell, const bool& appClosing,
                 QWidget* parent)
    : QWidget(parent, Qt::Window), c_(controls), shell_(shell), appClosing_(appClosing) {
    platform::EnsureJapaneseFontSubstitutes();
    setWindowTitle(QStringLiteral("Option"));
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    toolbar_ = new QToolBar(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* buttons = new QActionGroup(this);
    top->addWidget(toolbar_);
    stack_ = new QStackedLayout;
    top->addLayout(stack_);
    const char* const captions[4] = {"画面表示", "歌詞表示", "再生設定", "拡張設定"};
    for (int k = 1; k <= 4; ++k) {
        QAction* a = toolbar_->addAction(U(captions[k - 1]));
        a->setCheckable(true);
        buttons->addAction(a);
        connect(a, &QAction::triggered, this, [this, k] { ShowPage(k); });
    }
    BuildDisplayPage();
    BuildLyricsPage();
    BuildPlaybackPage();
    BuildExtendedPage();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setMinimumWidth(90);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    close_->setToolTip(U("ウィンドウを閉じる"));
    bottom->addWidget(close_);
    // The small buttons say what they choose.
    const std::pair<int, const char*> tips[] = {{4, "歌詞の表示ﾌｫﾝﾄを選ぶ"},
                                                {1, "歌詞ﾌｧｲﾙのﾌｫﾙﾀﾞを選ぶ"},
                                                {5, "画像のﾌｫﾙﾀﾞを選ぶ"},
                                                {3, "ﾌｧｲﾙ名の書式の一覧を見る"}};
    for (const auto& [n, tip] : tips)
        if (QPushButton* b = Command(n)) b->setToolTip(U(tip));
    top->addLayout(bottom);

    ShowPage(1);
    WatchControls();
    SetLabels();
    Sync();
}

FormOpt::~FormOpt() = default;

QWidget* FormOpt::NewPage(const QString& caption) {
    auto* page = new QWidget(this);
    page->setObjectName(caption);
    pages_[stack_->count()] = page;
    stack_->addWidget(page);
    return page;
}

QCheckBox* FormOpt::AddCheck(int n, CheckBox& box, const QString& caption) {
    auto* w = new QCheckBox(caption, this);
    checks_[n] = {w, &box};
    connect(w, &QCheckBox::clicked, this, [this, &box] {
        box.click();
        Sync();
    });
    return w;
}

QScrollBar* FormOpt::AddScroll(int n, ScrollBar& bar, int largeStep) {
    auto* w = new QScrollBar(Qt::Horizontal, this);
    w->setRange(bar.min(), bar.max());
    w->setPageStep(largeStep);
    w->setSingleStep(1);
    w->setValue(bar.value());
    w->setMinimumWidth(kScrollWidth);
    scrolls_[n] = {w, &bar};
    // A thumb drag scrolls; a click, a key or the end of the drag changes.
    connect(w, &QScrollBar::valueChanged, this, [this, w, &bar](int v) {
        if (w->isSliderDown()) {
            bar.scrollTo(v);
        } else {
            bar.setValue(v);
        }
        Sync();
    });
    connect(w, &QScrollBar::sliderPressed, this, [this, &bar] { dragFrom_[&bar] = bar.value(); });
    connect(w, &QScrollBar::sliderReleased, this, [this, &bar] {
        const auto from = dragFrom_.find(&bar);
        if (from != dragFrom_.end() && from->second != bar.value()) bar.onChange();
        dragFrom_.erase(&bar);
        Sync();
    });
    return w;
}

QRadioButton* FormOpt::AddOption(OptionGroup& group, int index, const QString& caption) {
    auto* w = new QRadioButton(caption, this);
    // Each group keeps its own selection (Sync shows the object's).
    w->setAutoExclusive(false);
    options_[&group][index] = w;
    connect(w, &QRadioButton::clicked, this, [this, &group, index] {
        group.select(index);
        Sync();
    });
    return w;
}

QLineEdit* FormOpt::AddText(TextBox& box) {
    auto* w = new QLineEdit(box.text(), this);
    texts_[&box] = w;
    connect(w, &QLineEdit::textEdited, this, [&box](const QString& t) { box.setText(t); });
    return w;
}

QLabel* FormOpt::AddLabel(int n, const QString& text) {
    auto* w = new QLabel(text, this);
    labels_[n] = w;
    return w;
}

QPushButton* FormOpt::AddCommand(int n, const QString& caption) {
    auto* w = new QPushButton(caption, this);
    commands_[n] = w;
    return w;
}

void FormOpt::BuildDisplayPage() {
    QWidget* page = NewPage(U("画面表示"));
    auto* g = new QGridLayout(page);
    g->setColumnMinimumWidth(0, 20);
    g->addWidget(AddCheck(7, c_.Check7, U("操作ﾊﾟﾈﾙﾓｰﾄﾞ")), 0, 0, 1, 4);
    g->addWidget(AddCheck(1, c_.Check1, U("ﾀｲﾄﾙｱﾆﾒｰｼｮﾝ")), 1, 0, 1, 4);
    g->addWidget(AddLabel(32, U("更新頻度：")), 2, 1);
    g->addWidget(AddScroll(7, c_.HScroll7, 1), 2, 2);
    g->addWidget(AddLabel(33, {}), 2, 3);
    g->addWidget(AddCheck(2, c_.Check2, U("ｵｼﾛ･ｽﾍﾟｸﾄﾗﾑｱﾅﾗｲｻﾞ")), 3, 0, 1, 4);
    g->addWidget(AddLabel(5, U("更新頻度：")), 4, 1);
    g->addWidget(AddScroll(5, c_.HScroll5, 1), 4, 2);
    g->addWidget(AddLabel(6, {}), 4, 3);
    g->addWidget(AddLabel(7, U("ｽﾍﾟｱﾅｲﾝﾄﾛ：")), 5, 0, 1, 2);
    g->addWidget(AddScroll(1, c_.HScroll1, 1), 5, 2);
    g->addWidget(AddLabel(8, {}), 5, 3);
    g->setRowMinimumHeight(6, 6);
    g->addWidget(AddLabel(9, U("ｽﾍﾟｱﾅ FFT関数")), 7, 0, 1, 4);
    auto* fft = new QGridLayout;
    const char* const windows[4] = {"Rectangle", "Hanning", "Hamming", "Blackman"};
    for (int i = 0; i < 4; ++i)
        fft->addWidget(AddOption(c_.FftOption, i, U(windows[i])), i / 2, i % 2);
    g->addLayout(fft, 8, 1, 1, 3);
    g->setRowStretch(9, 1);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 4);
    g->setColumnStretch(4, 1);
    for (int n : {33, 6})
        FitWidth(labels_[n], {SpeedWord(0), SpeedWord(1), SpeedWord(2), SpeedWord(3)});
    FitWidth(labels_[8], {IntroStepLabel(0), IntroStepLabel(5)});
}

void FormOpt::BuildLyricsPage() {
    QWidget* page = NewPage(U("歌詞表示"));
    auto* v = new QVBoxLayout(page);
    auto* checks = new QGridLayout;
    checks->addWidget(AddCheck(8, c_.Check8, U("歌詞表示")), 0, 0);
    checks->addWidget(AddCheck(11, c_.Check11, U("自動OPEN/CLOSE")), 0, 1);
    checks->addWidget(AddCheck(9, c_.Check9, U("Lyrics3優先")), 1, 0);
    checks->addWidget(AddCheck(10, c_.Check10, U("ｶﾗｵｹﾀｸﾞ無効")), 1, 1);
    v->addLayout(checks);

    auto* g = new QGridLayout;
    g->addWidget(AddLabel(2, U("更新頻度：")), 0, 0);
    auto* rate = new QHBoxLayout;
    rate->addWidget(AddScroll(6, c_.HScroll6, 1));
    rate->addWidget(AddLabel(3, {}));
    rate->addStretch();
    g->addLayout(rate, 0, 1, 1, 2);
    FitWidth(labels_[3], {SpeedWord(0), SpeedWord(1), SpeedWord(2)});

    g->addWidget(AddLabel(30, U("表示行数：")), 1, 0);
    auto* lines = new QHBoxLayout;
    const struct {
        int index;
        const char* caption;
    } members[4] = {{0, "ﾎﾞｯｸｽﾓｰﾄﾞ"}, {1, "1行"}, {3, "3行"}, {5, "5行"}};
    for (const auto& m : members) lines->addWidget(AddOption(c_.LineOption, m.index, U(m.caption)));
    lines->addStretch();
    g->addLayout(lines, 1, 1, 1, 2);

    g->addWidget(AddLabel(4, U("表示ﾌｫﾝﾄ：")), 2, 0);
    QLineEdit* font = AddText(c_.fontLabel);
    // The face name comes from the font dialog only.
    font->setReadOnly(true);
    g->addWidget(font, 2, 1);
    g->addWidget(AddCommand(4, U("選択")), 2, 2);
    g->addWidget(AddLabel(10, U("歌詞ﾌｫﾙﾀﾞ：")), 3, 0);
    g->addWidget(AddText(c_.LyricsDir), 3, 1);
    g->addWidget(AddCommand(1, U("選択")), 3, 2);
    g->addWidget(AddLabel(kNamedLabel + 2, U("画像ﾌｫﾙﾀﾞ：")), 4, 0);
    g->addWidget(AddText(c_.BmpDir), 4, 1);
    g->addWidget(AddCommand(5, U("選択")), 4, 2);
    g->setColumnMinimumWidth(1, 220);
    v->addLayout(g);
    v->addStretch();

    connect(commands_[4], &QPushButton::clicked, this,
            [this] { ChooseFontInto(shell_, c_.fontLabel); });
    connect(commands_[1], &QPushButton::clicked, this,
            [this] { ChooseFolderInto(shell_, LyricsFolderTitle(), c_.LyricsDir); });
    connect(commands_[5], &QPushButton::clicked, this,
            [this] { ChooseFolderInto(shell_, PictureFolderTitle(), c_.BmpDir); });
}

void FormOpt::BuildPlaybackPage() {
    QWidget* page = NewPage(U("再生設定"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(AddLabel(11, U("再生音質(MPx)")));
    auto* quality = new QHBoxLayout;
    quality->addSpacing(16);
    const char* const qualities[3] = {"高音質（ｸﾞﾗｲｺ可）", "中音質", "低音質"};
    for (int i = 0; i < 3; ++i) quality->addWidget(AddOption(c_.hukaOption, i, U(qualities[i])));
    quality->addStretch();
    v->addLayout(quality);
    v->addSpacing(6);

    auto* g = new QGridLayout;
    g->addWidget(AddLabel(13, U("ﾊｲﾋﾟｯﾁ再生時：")), 0, 0);
    g->addWidget(AddScroll(2, c_.HScroll2, 10), 0, 1);
    g->addWidget(AddLabel(14, {}), 0, 2);
    g->addWidget(AddLabel(15, U("ﾛｰﾋﾟｯﾁ再生時：")), 1, 0);
    g->addWidget(AddScroll(3, c_.HScroll3, 10), 1, 1);
    g->addWidget(AddLabel(16, {}), 1, 2);
    g->addWidget(AddLabel(17, U("倍速再生時：")), 2, 0);
    g->addWidget(AddScroll(8, c_.HScroll8, 1), 2, 1);
    g->addWidget(AddLabel(18, {}), 2, 2);
    g->addWidget(AddCheck(5, c_.Check5, U("ｲﾝﾄﾛ再生：")), 3, 0);
    g->addWidget(AddScroll(4, c_.HScroll4, 5), 3, 1);
    g->addWidget(AddLabel(12, {}), 3, 2);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    FitWidth(labels_[14], {PercentLabel(500)});
    FitWidth(labels_[16], {PercentLabel(99)});
    FitWidth(labels_[18], {FactorLabel(5)});
    FitWidth(labels_[12], {SecondsLabel(60)});
    v->addSpacing(6);

    v->addWidget(AddLabel(19, U("ボリューム適用")));
    auto* volume = new QHBoxLayout;
    volume->addSpacing(16);
    volume->addWidget(AddOption(c_.VolOption, 0, U("マスターボリューム")));
    volume->addWidget(AddOption(c_.VolOption, 1, U("全デバイス")));
    volume->addStretch();
    v->addLayout(volume);
    v->addSpacing(6);

    v->addWidget(AddLabel(40, U("リプレイゲイン")));
    auto* gain = new QHBoxLayout;
    gain->addSpacing(16);
    const char* const modes[3] = {"オフ", "トラック", "アルバム"};
    for (int i = 0; i < 3; ++i) gain->addWidget(AddOption(c_.GainOption, i, U(modes[i])));
    gain->addStretch();
    v->addLayout(gain);
    auto* pre = new QGridLayout;
    pre->setColumnMinimumWidth(0, 16);
    pre->addWidget(AddLabel(41, U("プリアンプ(ゲインあり)：")), 0, 1);
    pre->addWidget(AddScroll(21, c_.GainPreamp, 3), 0, 2);
    pre->addWidget(AddLabel(42, {}), 0, 3);
    pre->addWidget(AddLabel(43, U("プリアンプ(ゲインなし)：")), 1, 1);
    pre->addWidget(AddScroll(22, c_.GainFallback, 3), 1, 2);
    pre->addWidget(AddLabel(44, {}), 1, 3);
    pre->setColumnStretch(4, 1);
    v->addLayout(pre);
    FitWidth(labels_[42], {DecibelLabel(-12), DecibelLabel(12)});
    FitWidth(labels_[44], {DecibelLabel(-12), DecibelLabel(12)});
    v->addStretch();
}

void FormOpt::BuildExtendedPage() {
    QWidget* page = NewPage(U("拡張設定"));
    extended_ = new QVBoxLayout(page);
    extended_->addWidget(AddCheck(6, c_.Check6, U("再生ｴﾗｰ時にﾌﾟﾚｲﾘｽﾄから削除する")));
    extended_->addWidget(AddCheck(14, c_.Check14, U("ﾌﾟﾚｲﾘｽﾄをﾀｸﾞ情報取得ﾓｰﾄﾞにする(要再起動)")));
    extended_->addWidget(AddCheck(4, c_.Check4, U("ﾌｧｲﾙ名変換の標準書式でﾀｸﾞ情報を推定")));
    extended_->addWidget(AddCheck(3, c_.Check3, U("ﾀｸﾞ情報に基づくﾌｧｲﾙ名変換を許可する")));
    auto* format = new QHBoxLayout;
    format->addSpacing(20);
    format->addWidget(AddText(c_.Text1), 1);
    format->addWidget(AddCommand(3, U("標準書式")));
    extended_->addLayout(format);
    connect(commands_[3], &QPushButton::clicked, this, [this] {
        shell_.messageBox(FormatListText(), FormatListTitle(), platform::MessageIcon::None);
    });
    extended_->addSpacing(6);
    extended_->addWidget(AddLabel(kNamedLabel + 1, U("ｸﾞﾗｲｺのﾊﾟﾀｰﾝ名")));
    auto* names = new QHBoxLayout;
    names->addSpacing(20);
    for (int i = 1; i <= 4; ++i) {
        QLineEdit* box = AddText(c_.graText[i]);
        box->setMinimumWidth(70);
        names->addWidget(box);
    }
    extended_->addLayout(names);
    extended_->addSpacing(6);
    extended_->addWidget(AddLabel(kNamedLabel + 3, U("画面の表示倍率(要再起動)")));
    auto* scale = new QHBoxLayout;
    scale->addSpacing(20);
    const char* const scales[4] = {"自動", "1倍", "2倍", "3倍"};
    for (int i = 0; i < 4; ++i) scale->addWidget(AddOption(c_.ScaleOption, i, U(scales[i])));
    scale->addStretch();
    extended_->addLayout(scale);
    extended_->addStretch();
}

void FormOpt::AddExtendedRow(QWidget* row) { extended_->insertWidget(extended_->count() - 1, row); }

void FormOpt::AddExtendedRow(QLayout* row) { extended_->insertLayout(extended_->count() - 1, row); }

void FormOpt::WatchControls() {
    // The window outlives no handler call: the handlers may run after it went.
    QPointer<FormOpt> self(this);
    auto sync = [self] {
        if (self) self->Sync();
    };
    for (auto& [n, pair] : checks_) {
        After(pair.second->onClick, sync);
        After(pair.second->onEnabledChange, sync);
    }
    for (auto& [n, pair] : scrolls_) {
        After(pair.second->onChange, sync);
        After(pair.second->onScroll, sync);
        After(pair.second->onEnabledChange, sync);
    }
    for (OptionGroup* g :
         {&c_.FftOption, &c_.LineOption, &c_.hukaOption, &c_.VolOption, &c_.ScaleOption, &c_.GainOption}) {
        After(g->onClick, sync);
        After(g->onEnabledChange, sync);
    }
    for (TextBox* box : {&c_.fontLabel, &c_.LyricsDir, &c_.BmpDir, &c_.Text1, &c_.graText[1],
                         &c_.graText[2], &c_.graText[3], &c_.graText[4]}) {
        After(box->onChange, sync);
    }

    // The labels follow the events their texts belong to: the rate and
    // intro-step bars on a change, the pitch, speed and intro-time bars also
    // while the thumb moves.
    for (const BarLabel& l : BarLabels()) {
        auto show = [self, n = l.n, text = l.text, &bar = l.bar] {
            if (self) self->labels_[n]->setText(text(bar.value()));
        };
        After(l.bar.onChange, show);
        if (l.followsThumb) After(l.bar.onScroll, show);
    }
}

std::vector<FormOpt::BarLabel> FormOpt::BarLabels() {
    return {{33, SpeedWord, c_.HScroll7, false},     {6, SpeedWord, c_.HScroll5, false},
            {3, SpeedWord, c_.HScroll6, false},      {8, IntroStepLabel, c_.HScroll1, false},
            {14, PercentLabel, c_.HScroll2, true},   {16, PercentLabel, c_.HScroll3, true},
            {18, FactorLabel, c_.HScroll8, true},    {12, SecondsLabel, c_.HScroll4, true},
            {42, DecibelLabel, c_.GainPreamp, true}, {44, DecibelLabel, c_.GainFallback, true}};
}

void FormOpt::SetLabels() {
    for (const BarLabel& l : BarLabels()) labels_[l.n]->setText(l.text(l.bar.value()));
}

void FormOpt::Sync() {
    for (auto& [n, pair] : checks_) {
        const QSignalBlocker block(pair.first);
        const int16_t v = pair.second->value();
        pair.first->setCheckState(v == 1   ? Qt::Checked
                                  : v == 2 ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
        pair.first->setEnabled(pair.second->enabled());
    }
    for (auto& [n, pair] : scrolls_) {
        if (!pair.first->isSliderDown()) {
            const QSignalBlocker block(pair.first);
            pair.first->setValue(pair.second->value());
        }
        pair.first->setEnabled(pair.second->enabled());
    }
    for (auto& [group, buttons] : options_) {
        for (auto& [index, button] : buttons) {
            button->setChecked(group->selected() == index);
            button->setEnabled(group->enabled(index));
        }
    }
    for (auto& [box, edit] : texts_) {
        if (edit->text() != box->text()) edit->setText(box->text());
    }
}

void FormOpt::ShowPage(int k) {
    if (k < 1 || k > 4) return;
    stack_->setCurrentIndex(k - 1);
    toolbar_->actions()[k - 1]->setChecked(true);
}

QAbstractButton* FormOpt::ToolbarButton(int k) const {
    if (k < 1 || k > 4) return nullptr;
    return qobject_cast<QAbstractButton*>(toolbar_->widgetForAction(toolbar_->actions()[k - 1]));
}

QPushButton* FormOpt::Command(int n) const {
    const auto it = commands_.find(n);
    return it == commands_.end() ? nullptr : it->second;
}

QLabel* FormOpt::SubLabel(int n) const {
    const auto it = labels_.find(n);
    return n >= 0 && n < kNamedLabel && it != labels_.end() ? it->second : nullptr;
}

QLabel* FormOpt::Label(int n) const {
    const auto it = labels_.find(kNamedLabel + n);
    return it == labels_.end() ? nullptr : it->second;
}

QCheckBox* FormOpt::Check(int n) const {
    const auto it = checks_.find(n);
    return it == checks_.end() ? nullptr : it->second.first;
}

QScrollBar* FormOpt::HScroll(int n) const {
    const auto it = scrolls_.find(n);
    return it == scrolls_.end() ? nullptr : it->second.first;
}

QRadioButton* FormOpt::Option(const OptionGroup& group, int index) const {
    const auto g = options_.find(&group);
    if (g == options_.end()) return nullptr;
    const auto it = g->second.find(index);
    return it == g->second.end() ? nullptr : it->second;
}

QLineEdit* FormOpt::Text(const TextBox& box) const {
    const auto it = texts_.find(&box);
    return it == texts_.end() ? nullptr : it->second;
}

void FormOpt::setVisible(bool visible) {
    // The first showing puts the window where the settings say.
    if (visible && !placed_) {
        placed_ = true;
        RestorePlace(*this, c_.window);
    }
    QWidget::setVisible(visible);
}

void FormOpt::closeEvent(QCloseEvent* e) {
    if (appClosing_) {
        e->accept();
        return;
    }
    e->ignore();
    hide();
}

}  // namespace quorvex::settings
