#include "tags/form_tag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "tags/cover_art.h"
#include "platform/loudness_dialog.h"
#include "player/player_state.h"
#include "tags/stream_info.h"

namespace quorvex::tags {

namespace {

const char* const kLabelCaptions[12] = {"ﾀｲﾄﾙ",   "ｱｰﾃｨｽﾄ", "ｱﾙﾊﾞﾑ",  "ﾘﾘｰｽ",
                                        "ｺﾒﾝﾄ",   "著作権", "作成者", "ｿｰｽ",
                                        "ｿﾌﾄｳｪｱ", "ｼﾞｬﾝﾙ", "ｷｰﾜｰﾄﾞ", "MpegInfo:"};

QString U(const char* s) { return QString::fromUtf8(s); }

constexpr int kPictureSide = 128;  // the square the picture is fitted into

}  // namespace

FormTag::FormTag(TagEditorPort port, const bool& appClosing, QWidget* parent)
    : QWidget(parent, Qt::Window),
      editor_(port),
      appClosing_(appClosing),
      decoder_(port.decoder),
      state_(port.state) {
    setWindowTitle(QStringLiteral("Tag Information"));
    for (int i = 0; i < 12; ++i) tagLabel_[i] = new QLabel(U(kLabelCaptions[i]), this);
    for (int i = 0; i < 10; ++i) {
        tagText_[i] = new QLineEdit(this);
        tagText_[i]->installEventFilter(this);
        connect(tagText_[i], &QLineEdit::textEdited, this,
                [this, i](const QString& t) { editor_.EditText(i, t); });
    }
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(20);
    connect(combo_, &QComboBox::activated, this, [this](int i) { editor_.SelectGenre(i); });
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { editor_.EditGenreText(t); });

    option3_ = new QRadioButton(QStringLiteral("ID3 Tag Info."), this);
    option4_ = new QRadioButton(QStringLiteral("SI Field Info."), this);
    // The editor owns the selection (both can be cleared).
    option3_->setAutoExclusive(false);
    option4_->setAutoExclusive(false);
    connect(option3_, &QRadioButton::clicked, this, [this] { editor_.SelectView(View::Id3); });
    connect(option4_, &QRadioButton::clicked, this, [this] { editor_.SelectView(View::Si); });

    cmd18_ = new QPushButton(U(kAddCaption), this);
    cmd18_->setToolTip(U("ﾀｸﾞ情報を追加"));
    cmd19_ = new QPushButton(U("更 新"), this);
    cmd19_->setToolTip(U("ﾀｸﾞ情報を適用更新"));
    cmd20_ = new QPushButton(U("再読込"), this);
    cmd20_->setToolTip(U("ﾀｸﾞ情報を再読込"));
    cmd22_ = new QPushButton(U(kAddCaption), this);
    cmd21_ = new QPushButton(U("変換"), this);
    cmd21_->setToolTip(U("ﾌｧｲﾙ名を変換"));
    text1_ = new QLineEdit(this);
    text1_->installEventFilter(this);
    connect(text1_, &QLineEdit::textEdited, this,
            [this](const QString& t) { editor_.EditProposal(t); });
    connect(cmd18_, &QPushButton::clicked, this, [this] { editor_.AddTag(); });
    connect(cmd19_, &QPushButton::clicked, this, [this] { editor_.Update(); });
    connect(cmd20_, &QPushButton::clicked, this, [this] { editor_.Reload(); });
    connect(cmd22_, &QPushButton::clicked, this, [this] { editor_.Convert(); });
    connect(cmd21_, &QPushButton::clicked, this, [this] { editor_.Rename(); });
    picture_ = new QLabel(this);
    picture_->setFixedSize(kPictureSide + 2, kPictureSide + 2);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::Box);
    setPicture_ = new QPushButton(U(kSetPictureCaption), this);
    removePicture_ = new QPushButton(U(kRemovePictureCaption), this);
    setPicture_->setToolTip(U("画像ﾌｧｲﾙをﾀｸﾞに設定"));
    removePicture_->setToolTip(U("ﾀｸﾞの画像を削除"));
    connect(setPicture_, &QPushButton::clicked, this, [this] { editor_.ChoosePicture(); });
    connect(removePicture_, &QPushButton::clicked, this, [this] { editor_.RemovePicture(); });
    loudness_ = new QPushButton(U("音量解析"), this);
    loudness_->setToolTip(U("音量を解析してﾘﾌﾟﾚｲｹﾞｲﾝを書き込む"));
    connect(loudness_, &QPushButton::clicked, this, [this] {
        if (!decoder_ || !state_ || state_->CurrentFile.isEmpty()) return;
        auto* d = platform::StartLoudnessScan(this, *decoder_, {state_->CurrentFile}, false);
        connect(d, &platform::LoudnessDialog::scanned, this, [this] { sync(); });
    });
    for (int i = 0; i < 8; ++i) {
        infoLabel_[i] = new QLabel(i < 6 ? QString::fromLatin1(kFlagCaptions[i]) : QString(), this);
    }

    // Views with their add buttons, the fields in two columns, the buttons,
    // the proposed name, the stream information.
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);
    top->setSpacing(6);
    auto* views = new QHBoxLayout;
    views->addWidget(option3_);
    views->addWidget(cmd18_);
    views->addSpacing(16);
    views->addWidget(option4_);
    views->addWidget(cmd22_);
    views->addStretch();
    top->addLayout(views);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const int left[6][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, -1}};  // label, box
    const int right[6][2] = {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {10, 9}, {-1, -1}};
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(tagLabel_[left[r][0]], r, 0);
        if (left[r][1] >= 0) {
            grid->addWidget(tagText_[left[r][1]], r, 1);
        } else {
            grid->addWidget(combo_, r, 1);
        }
        if (right[r][0] >= 0) {
            grid->addWidget(tagLabel_[right[r][0]], r, 2);
            grid->addWidget(tagText_[right[r][1]], r, 3);
        }
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    // The picture to the right of the fields, its two buttons below it.
    auto* fields = new QHBoxLayout;
    fields->addLayout(grid, 1);
    auto* art = new QVBoxLayout;
    art->setSpacing(3);
    art->addWidget(picture_, 0, Qt::AlignHCenter);
    art->addWidget(setPicture_);
    art->addWidget(removePicture_);
    art->addStretch();
    fields->addLayout(art);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(loudness_);
    buttons->addStretch();
    buttons->addWidget(cmd19_);
    buttons->addWidget(cmd20_);
    top->addLayout(buttons);
    auto* rename = new QHBoxLayout;
    rename->addWidget(text1_, 1);
    rename->addWidget(cmd21_);
    top->addLayout(rename);
    auto* flags = new QHBoxLayout;
    flags->addWidget(tagLabel_[11]);
    for (int i = 0; i < 6; ++i) flags->addWidget(infoLabel_[i]);
    flags->addStretch();
    top->addLayout(flags);
    // The two information lines keep their height while empty, so the
    // window does not grow once a file's information is shown.
    for (int i = 6; i < 8; ++i) {
        infoLabel_[i]->setMinimumHeight(infoLabel_[i]->fontMetrics().height());
        top->addWidget(infoLabel_[i]);
    }
    resize(620, sizeHint().height());

    editor_.changed = [this] { sync(); };
    editor_.Clear();
}

void FormTag::SetGenres(const QStringList& names) {
    editor_.SetGenres(names);
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->addItems(names);
    sync();
}

void FormTag::paintBox(QWidget* w, bool enabled) {
    w->setEnabled(enabled);
    QPalette pal = w->palette();
    const QColor colour = enabled ? QColor(0xFF, 0xFF, 0xFF) : palette().color(QPalette::Window);
    // The text reads on that ground whatever the skin's colours: black on
    // white, the window's text colour on the window's.
    const QColor text = enabled ? QColor(Qt::black) : palette().color(QPalette::WindowText);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, colour);
        pal.setColor(group, QPalette::Text, text);
    }
    w->setPalette(pal);
}

void FormTag::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) sync();
    QWidget::changeEvent(e);
}

void FormTag::sync() {
    const TagForm& f = editor_.form();
    for (int i = 0; i < 10; ++i) {
        const QSignalBlocker block(tagText_[i]);
        if (tagText_[i]->text() != f.tagText[i].text) tagText_[i]->setText(f.tagText[i].text);
        paintBox(tagText_[i], f.tagText[i].enabled);
    }
    {
        const QSignalBlocker block(combo_);
        const QSignalBlocker blockEdit(combo_->lineEdit());
        if (combo_->currentIndex() != f.genreIndex) combo_->setCurrentIndex(f.genreIndex);
        if (combo_->currentText() != f.genre.text) combo_->setEditText(f.genre.text);
        paintBox(combo_, f.genre.enabled);
    }
    option3_->setChecked(f.view == View::Id3);
    option4_->setChecked(f.view == View::Si);
    option3_->setEnabled(f.id3Enabled);
    option4_->setEnabled(f.siEnabled);
    cmd18_->setEnabled(f.addEnabled);
    cmd19_->setEnabled(f.updateEnabled);
    cmd20_->setEnabled(f.reloadEnabled);
    cmd22_->setText(f.convertCaption);
    cmd22_->setToolTip(f.convertCaption == U(kAddCaption) ? U("RMP形式に変換")
                                                          : U("MP3形式に戻す"));
    cmd22_->setEnabled(f.convertEnabled);
    {
        const QSignalBlocker block(text1_);
        if (text1_->text() != f.proposal.text) text1_->setText(f.proposal.text);
        paintBox(text1_, f.proposal.enabled);
    }
    cmd21_->setEnabled(f.renameEnabled);
    const QByteArray& shown = f.picture.isEmpty() ? f.folderPicture : f.picture;
    if (shown != shownPicture_ || picture_->pixmap().isNull() != shown.isEmpty()) {
        shownPicture_ = shown;
        const QImage image = DecodePicture(shown);
        picture_->setPixmap(image.isNull()
                                ? QPixmap()
                                : QPixmap::fromImage(image.scaled(kPictureSide, kPictureSide,
                                                                  Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation)));
    }
    picture_->setToolTip(f.picture.isEmpty() && !f.folderPictureFile.isEmpty()
                             ? U(kFolderPictureTip).arg(QFileInfo(f.folderPictureFile).fileName())
                             : QString());
    setPicture_->setEnabled(f.setPictureEnabled);
    removePicture_->setEnabled(f.removePictureEnabled);
    loudness_->setEnabled(f.reloadEnabled && state_ && !state_->CurrentFile.isEmpty() &&
                          player::IsDecoderFile(state_->FileTypeEngine()));
    for (int i = 0; i < 6; ++i) infoLabel_[i]->setEnabled(f.flags[static_cast<size_t>(i)]);
    infoLabel_[6]->setText(f.info1);
    infoLabel_[7]->setText(f.info2);
}

bool FormTag::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Select the whole text once the pending events (the click that
        // gave the focus) have run.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FormTag::closeEvent(QCloseEvent* e) {
    if (appClosing_) {
        e->accept();
        return;
    }
    e->ignore();
    hide();
}

}  // namespace quorvex::tags
