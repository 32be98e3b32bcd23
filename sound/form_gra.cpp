#include "sound/form_gra.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>

#include "mainwindow/skin_palette.h"
#include "platform/canvas.h"
#include "settings/options.h"
#include "sound/equalizer.h"

namespace quorvex::sound {

namespace {
constexpr int kTwips = settings::kTwipsPerPixel;
// Sliders: 22 pixels wide, 40 apart, their tops at y = 12.
constexpr int kSliderLeft0 = 900;  // twips
constexpr int kSliderStep = 600;   // twips
constexpr int kSliderWidth = 22;
constexpr int kSliderTop = 12;
constexpr int kSliderHeight = 142;
constexpr int kThumbHeight = 12;
const char* const kBandNames[10] = {"60", "170", "310", "600", "1k",
                                    "3k", "6k",  "12k", "14k", "16k"};

// Scroll-bar steps of the arrow and page keys.
constexpr int kSmallChange = 1;
constexpr int kLargeChange = 1;

int Px(double twips) { return static_cast<int>(std::lround(twips / kTwips)); }
}  // namespace

BandSlider::BandSlider(settings::ScrollBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setFixedSize(kSliderWidth, kSliderHeight);
    setFocusPolicy(Qt::StrongFocus);
}

int BandSlider::ThumbCentre(int value) const {
    return Px(1245.0 + 78.0 * value) - kSliderTop;
}

int BandSlider::ValueAt(int y) const {
    const double v = ((y + kSliderTop) * double{kTwips} - 1245.0) / 78.0;
    return std::clamp(static_cast<int>(std::lround(v)), bar_.min(), bar_.max());
}

void BandSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int cx = width() / 2;
    // The groove, the zero mark and the thumb; groove and mark show on a
    // dark skin's ground as on a light one's.
    const QColor ground = palette().color(QPalette::Window);
    const bool dark = ground.lightness() < 128;
    p.fillRect(QRect(cx - 2, 2, 4, height() - 4),
               palette().color(dark ? QPalette::Light : QPalette::Dark));
    p.setPen(palette().color(dark ? QPalette::Midlight : QPalette::Mid));
    p.drawLine(0, ThumbCentre(0), 3, ThumbCentre(0));
    p.drawLine(width() - 4, ThumbCentre(0), width() - 1, ThumbCentre(0));
    const QRect thumb(1, ThumbCentre(bar_.value()) - kThumbHeight / 2, width() - 2, kThumbHeight);
    p.fillRect(thumb, palette().color(dragging_ ? QPalette::Highlight : QPalette::Button));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(thumb.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(thumb.left() + 1, thumb.top() + 1, thumb.right() - 1, thumb.top() + 1);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(thumb.left() + 4, thumb.center().y(), thumb.right() - 4, thumb.center().y());
}

void BandSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !bar_.enabled()) return;
    const int y = static_cast<int>(e->position().y());
    const int centre = ThumbCentre(bar_.value());
    if (std::abs(y - centre) <= kThumbHeight / 2) {
        dragging_ = true;
        dragStart_ = bar_.value();
    } else {
        bar_.setValue(bar_.value() + (y < centre ? -1 : 1));
    }
    update();
}

void BandSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const int v = ValueAt(static_cast<int>(e->position().y()));
    if (v != bar_.value()) {
        bar_.scrollTo(v);
        update();
    }
}

void BandSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    // The end of a drag is the slider's change.
    if (bar_.value() != dragStart_) bar_.onChange();
    update();
}

void BandSlider::wheelEvent(QWheelEvent* e) {
    if (dragging_ || !bar_.enabled()) return;
    const int dy = e->angleDelta().y();
    if (dy != 0) bar_.setValue(bar_.value() + (dy > 0 ? -1 : 1));
    update();
}

void BandSlider::keyPressEvent(QKeyEvent* e) {
    // As a scroll bar: the arrows a small change, the page keys a large
    // one (both one step here), Home and End the ends. The key still goes
    // on to the window (and so to the main window's key handler).
    int target = bar_.value();
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            target -= kSmallChange;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            target += kSmallChange;
            break;
        case Qt::Key_PageUp:
            target -= kLargeChange;
            break;
        case Qt::Key_PageDown:
            target += kLargeChange;
            break;
        case Qt::Key_Home:
            target = bar_.min();
            break;
        case Qt::Key_End:
            target = bar_.max();
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
    if (!dragging_ && bar_.enabled()) {
        bar_.setValue(std::clamp(target, bar_.min(), bar_.max()));
        update();
    }
    e->ignore();
}

int FormGra::SliderLeftTwips(int k) { return kSliderLeft0 + kSliderStep * k; }

FormGra::FormGra(Equalizer& equalizer, settings::EqualizerWindow& controls,
                 const bool& appClosing, QWidget* parent)
    : QWidget(parent, Qt::Window), eq_(equalizer), controls_(controls), appClosing_(appClosing) {
    platform::EnsureJapaneseFontSubstitutes();
    setWindowTitle(QStringLiteral("GraphicEqualizer"));
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    setFixedSize(660, 214);
}

void FormGra::Build() {
    if (built_) return;
    built_ = true;
    // SubLabel: the scale and the band centres.
    const struct {
        const char* text;
        int value;
    } scale[3] = {{"+12dB", -12}, {"0dB", 0}, {"-12dB", 12}};
    for (const auto& s : scale) {
        auto* l = new QLabel(QString::fromUtf8(s.text), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(2, Px(1245.0 + 78.0 * s.value) - 8, 52, 16);
    }
    for (int k = 0; k < 10; ++k) {
        sliders_[k] = new BandSlider(controls_.VScroll[k], this);
        sliders_[k]->move(Px(SliderLeftTwips(k)), kSliderTop);
        auto* l = new QLabel(QString::fromLatin1(kBandNames[k]), this);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(Px(SliderLeftTwips(k)) + kSliderWidth / 2 - 20, kSliderTop + kSliderHeight + 2,
                       40, 16);
    }

    auto* frame = new QGroupBox(QStringLiteral("Preset Pattern"), this);
    frame->setGeometry(500, 6, 150, 160);
    for (int i = 0; i < 5; ++i) {
        options_[i] = new QRadioButton(frame);
        options_[i]->setAutoExclusive(false);
        options_[i]->setGeometry(12, 24 + 26 * i, 20, 20);
        options_[i]->setToolTip(QStringLiteral("このパターンを選ぶ"));
        names_[i] = new QLabel(frame);
        names_[i]->setGeometry(34, 24 + 26 * i, 110, 20);
        names_[i]->installEventFilter(this);
        connect(options_[i], &QRadioButton::clicked, this, [this, i] {
            eq_.SelectPreset(i);
            RefreshSelection();
        });
    }

    check4_ = new QCheckBox(QStringLiteral("ｲｺﾗｲｻﾞを有効にする"), this);
    check4_->setGeometry(14, 182, 200, 22);
    connect(check4_, &QCheckBox::clicked, this, [this] {
        eq_.ClickEnable();
        RefreshCheck();
    });
    random_ = new QPushButton(QStringLiteral("ランダム"), this);
    random_->setGeometry(330, 180, 96, 26);
    random_->setToolTip(QStringLiteral("各帯域をランダムに設定"));
    connect(random_, &QPushButton::clicked, this, [this] { eq_.Random(); });
    register_ = new QPushButton(QStringLiteral("登録"), this);
    register_->setGeometry(436, 180, 96, 26);
    register_->setToolTip(QStringLiteral("今の設定をパターンに登録"));
    menuPat_ = new QMenu(this);
    for (int i = 0; i < 4; ++i) menuPat_->addAction(QString());  // menuPatName(1..4)
    connect(register_, &QPushButton::clicked, this, [this] {
        const QStringList names = eq_.RegisterMenuNames();
        const QList<QAction*> items = menuPat_->actions();
        for (int i = 0; i < items.size() && i < names.size(); ++i) items[i]->setText(names[i]);
        // Its items change nothing.
        menuPat_->popup(QCursor::pos());
    });
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setGeometry(554, 180, 96, 26);
    close_->setToolTip(QStringLiteral("ウィンドウを閉じる"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    connect(&eq_, &Equalizer::sliderChanged, this, [this](int band) {
        sliders_[band]->update();
        // The segments beside the band.
        QRect dirty = sliders_[band]->geometry().adjusted(-kSliderStep / kTwips, 0,
                                                          kSliderStep / kTwips, 0);
        update(dirty);
    });
    connect(&eq_, &Equalizer::selectionChanged, this, &FormGra::RefreshSelection);
    connect(&eq_, &Equalizer::presetNameChanged, this, [this] { RefreshNames(); });
    connect(&eq_, &Equalizer::enabledChanged, this, &FormGra::RefreshCheck);
    RefreshSelection();
    RefreshNames();
    RefreshCheck();
}

FormGra::~FormGra() = default;

FormGra& FormGra::Built() const {
    // The controls are made at the first show or look (they cost the start
    // their font lookups); their state lives in the equaliser and controls.
    auto& self = const_cast<FormGra&>(*this);
    self.Build();
    return self;
}

void FormGra::setVisible(bool visible) {
    if (visible) Build();
    QWidget::setVisible(visible);
}

QLine FormGra::geLine(int k) const {
    if (k < 0 || k > 8) return {};
    const CurveSegment s = CurveSegmentOf(SliderLeftTwips(k), controls_.VScroll[k].value(),
                                          SliderLeftTwips(k + 1), controls_.VScroll[k + 1].value());
    return QLine(Px(s.x1), Px(s.y1), Px(s.x2), Px(s.y2));
}

void FormGra::paintEvent(QPaintEvent*) {
    // The curve lies beneath the sliders, which hide its ends.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Navy, or a light blue where navy would not show on the skin's ground.
    const QColor navy(0, 0, 160);
    const QColor ground = palette().color(QPalette::Window);
    p.setPen(QPen(mainwindow::ContrastRatio(navy, ground) >= 3 ? navy : QColor(0x6c, 0x9c, 0xff), 2));
    for (int k = 0; k < 9; ++k) p.drawLine(geLine(k));
}

void FormGra::closeEvent(QCloseEvent* e) {
    if (appClosing_) {
        e->accept();
        return;
    }
    e->ignore();
    hide();
}

bool FormGra::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 5; ++i) {
            if (watched == names_[i]) {
                eq_.SelectPreset(i);
                RefreshSelection();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FormGra::RefreshSelection() {
    for (int i = 0; i < 5; ++i) options_[i]->setChecked(eq_.SelectedPreset() == i);
}

void FormGra::RefreshNames() {
    for (int i = 0; i < 5; ++i) names_[i]->setText(eq_.PresetName(i));
}

void FormGra::RefreshCheck() {
    const QSignalBlocker block(check4_);
    check4_->setChecked(controls_.Check4.ticked());
}

}  // namespace quorvex::sound
