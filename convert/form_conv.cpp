#include "convert/form_conv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvex::convert {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QComboBox* MakeList(const QVector<ListEntry>& entries, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const ListEntry& e : entries) box->addItem(e.text, e.data);
    return box;
}

QLabel* PathLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(320);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

FormConv::FormConv(Converter& converter, QWidget* parent)
    : QDialog(parent), converter_(converter) {
    setWindowTitle(QStringLiteral("Convert"));
    setObjectName(QStringLiteral("FormConv"));
    setModal(true);

    frame4_ = new QGroupBox(this);
    decOption_[kDecOptionDecode] = new QRadioButton(U("WAVEデコード"), frame4_);
    decOption_[kDecOptionEncode] = new QRadioButton(U("MP3エンコード"), frame4_);
    check15_ = new QCheckBox(U("再生しながらデコード"), frame4_);
    auto* kind = new QVBoxLayout(frame4_);
    kind->addWidget(decOption_[kDecOptionDecode]);
    kind->addWidget(check15_);
    kind->addWidget(decOption_[kDecOptionEncode]);

    frame1_ = new QGroupBox(this);
    decOption_[kDecOptionFraunhofer] = new QRadioButton(QStringLiteral("FraunhoferIIS"), frame1_);
    decOption_[kDecOptionGogo] = new QRadioButton(QStringLiteral("GOGO.DLL"), frame1_);
    auto* encoder = new QVBoxLayout(frame1_);
    encoder->addWidget(decOption_[kDecOptionFraunhofer]);
    encoder->addWidget(decOption_[kDecOptionGogo]);

    // Two groups of one array: each frame's members exclude each other.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(decOption_[kDecOptionDecode], kDecOptionDecode);
    kinds->addButton(decOption_[kDecOptionEncode], kDecOptionEncode);
    auto* encoders = new QButtonGroup(this);
    encoders->addButton(decOption_[kDecOptionFraunhofer], kDecOptionFraunhofer);
    encoders->addButton(decOption_[kDecOptionGogo], kDecOptionGogo);
    for (QButtonGroup* g : {kinds, encoders}) {
        connect(g, &QButtonGroup::idClicked, this, [this](int id) { converter_.ClickDecOption(id); });
    }
    connect(check15_, &QCheckBox::clicked, this,
            [this](bool ticked) { converter_.ClickCheck15(ticked); });

    command2_ = new QPushButton(U("変換元"), this);
    command3_ = new QPushButton(U("保存先"), this);
    label3_ = PathLabel(this);
    label4_ = PathLabel(this);
    label5_ = new QLabel(U("↓"), this);
    label5_->setAlignment(Qt::AlignCenter);
    command2_->setToolTip(U("変換するファイルを選ぶ"));
    command3_->setToolTip(U("保存先のファイルを選ぶ"));
    connect(command2_, &QPushButton::clicked, this, [this] { converter_.ClickSource(); });
    connect(command3_, &QPushButton::clicked, this, [this] { converter_.ClickDestination(); });

    frame3_ = new QGroupBox(U("エンコード設定"), this);
    combo3_ = MakeList(BitRateEntries(), frame3_);
    combo4_ = MakeList(SampleRateEntries(), frame3_);
    combo5_ = MakeList(QualityEntries(), frame3_);
    const char* captions[5] = {"サンプル周波数", "Hz", "VBRクオリティ", "ビットレート", "kbit/s"};
    for (int i = 0; i < 5; ++i) gogoLabel_[i] = new QLabel(U(captions[i]), frame3_);
    auto* settings = new QGridLayout(frame3_);
    settings->addWidget(gogoLabel_[3], 0, 0);
    settings->addWidget(combo3_, 0, 1);
    settings->addWidget(gogoLabel_[4], 0, 2);
    settings->addWidget(gogoLabel_[0], 1, 0);
    settings->addWidget(combo4_, 1, 1);
    settings->addWidget(gogoLabel_[1], 1, 2);
    settings->addWidget(gogoLabel_[2], 2, 0);
    settings->addWidget(combo5_, 2, 1);
    connect(combo3_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { converter_.ClickCombo3(i); });
    connect(combo4_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { converter_.ClickCombo4(i); });
    connect(combo5_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { converter_.ClickCombo5(i); });

    command4_ = new QPushButton(this);
    command1_ = new QPushButton(U("閉じる"), this);
    command4_->setAutoDefault(false);
    command1_->setAutoDefault(false);
    connect(command4_, &QPushButton::clicked, this, [this] { converter_.ClickCommand4(); });
    command1_->setToolTip(U("ウィンドウを閉じる"));
    connect(command1_, &QPushButton::clicked, this, [this] { close(); });

    auto* top = new QHBoxLayout;
    top->addWidget(frame4_);
    top->addWidget(frame1_);
    auto* paths = new QGridLayout;
    paths->addWidget(command2_, 0, 0);
    paths->addWidget(label3_, 0, 1);
    paths->addWidget(label5_, 1, 1);
    paths->addWidget(command3_, 2, 0);
    paths->addWidget(label4_, 2, 1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progressLabel_ = new QLabel(this);
    progressLabel_->setMinimumWidth(110);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(250);
    connect(progressTimer_, &QTimer::timeout, this, &FormConv::ShowProgress);
    auto* progress = new QHBoxLayout;
    progress->addWidget(progress_, 1);
    progress->addWidget(progressLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command4_);
    buttons->addWidget(command1_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(paths);
    all->addWidget(frame3_);
    all->addLayout(progress);
    all->addLayout(buttons);

    connect(&converter_, &Converter::changed, this, &FormConv::Refresh);
    converter_.Load();
    Refresh();
}

FormConv::~FormConv() = default;

void FormConv::Refresh() {
    const ConverterControls& c = converter_.controls();
    const bool idle = c.frame4Enabled;
    decOption_[c.encoding ? kDecOptionEncode : kDecOptionDecode]->setChecked(true);
    decOption_[c.gogo ? kDecOptionGogo : kDecOptionFraunhofer]->setChecked(true);
    decOption_[kDecOptionGogo]->setEnabled(c.gogoEnabled);
    check15_->setChecked(c.playWhileDecoding);
    frame4_->setEnabled(c.frame4Enabled);
    // The other choices would change a running conversion's paths.
    frame1_->setEnabled(idle);
    command2_->setEnabled(idle);
    command3_->setEnabled(idle);
    label3_->setText(c.source);
    label4_->setText(c.destination);
    label3_->setToolTip(c.source);  // a long path shows whole here
    label4_->setToolTip(c.destination);
    for (QComboBox* box : {combo3_, combo4_, combo5_}) box->setEnabled(c.listsEnabled && idle);
    combo3_->setCurrentIndex(c.bitRate);
    combo4_->setCurrentIndex(c.sampleRate);
    combo5_->setCurrentIndex(c.quality);
    gogoLabel_[3]->setText(c.bitRateLabel);
    command4_->setText(c.command4Caption);
    command4_->setToolTip(idle ? U("変換を始める") : U("変換を中止する"));
    command4_->setEnabled(c.command4Enabled);
    if (!idle && !progressTimer_->isActive()) progressTimer_->start();
    if (idle) progressTimer_->stop();
    ShowProgress();
}

void FormConv::ShowProgress() {
    if (converter_.running() == Running::None) {
        const QString& outcome = converter_.controls().outcome;
        progress_->setValue(outcome.startsWith(DoneText(QString())) ? 100 : 0);
        progressLabel_->setText(outcome);
        return;
    }
    const ConversionProgress p = converter_.Progress();
    progress_->setValue(p.percent);
    progressLabel_->setText(ProgressText(p.percent, p.secondsLeft));
}

QRadioButton* FormConv::DecOption(int index) const {
    return index >= 0 && index < 6 ? decOption_[index] : nullptr;
}

QPushButton* FormConv::Command(int index) const {
    switch (index) {
        case 1:
            return command1_;
        case 2:
            return command2_;
        case 3:
            return command3_;
        case 4:
            return command4_;
    }
    return nullptr;
}

QLabel* FormConv::Label(int index) const {
    return index == 3 ? label3_ : index == 4 ? label4_ : index == 5 ? label5_ : nullptr;
}

QLabel* FormConv::GogoLabel(int index) const {
    return index >= 0 && index < 5 ? gogoLabel_[index] : nullptr;
}

QComboBox* FormConv::Combo(int index) const {
    return index == 3 ? combo3_ : index == 4 ? combo4_ : index == 5 ? combo5_ : nullptr;
}

QGroupBox* FormConv::Frame(int index) const {
    return index == 1 ? frame1_ : index == 3 ? frame3_ : index == 4 ? frame4_ : nullptr;
}

void FormConv::Unload() {
    converter_.Abandon();
    done(QDialog::Rejected);
}

void FormConv::reject() {
    if (converter_.CanClose()) QDialog::reject();
}

void FormConv::closeEvent(QCloseEvent* event) {
    if (converter_.CanClose()) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

}  // namespace quorvex::convert
