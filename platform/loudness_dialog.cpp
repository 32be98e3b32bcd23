#include "platform/loudness_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/loudness_scan.h"

namespace quorvex::platform {

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

LoudnessDialog::LoudnessDialog(Decoder& decoder, QStringList paths, bool albums, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("loudnessScan"));
    setWindowTitle(U("音量解析"));
    setAttribute(Qt::WA_DeleteOnClose);
    const int files = static_cast<int>(paths.size());
    scan_ = new LoudnessScan(decoder, std::move(paths), albums, this);
    auto* v = new QVBoxLayout(this);
    label_ = new QLabel(U("音量を解析しています（%1 ファイル）").arg(files), this);
    v->addWidget(label_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(280);
    v->addWidget(bar_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    button_ = new QPushButton(U("キャンセル"), this);
    row->addWidget(button_);
    v->addLayout(row);
    connect(button_, &QPushButton::clicked, this, [this] { reject(); });
    connect(scan_, &LoudnessScan::progressed, bar_, &QProgressBar::setValue);
    connect(scan_, &LoudnessScan::finished, this, [this](int written, int failed, bool cancelled) {
        ended_ = true;
        bar_->setValue(cancelled ? bar_->value() : 1000);
        emit scanned(written, failed, cancelled);
        if (failed > 0 && !cancelled) {
            // Said, not hidden: the files that got nothing.
            label_->setText(U("%1 ファイルに書き込みました。%2 ファイルは解析または書き込みができませんでした")
                                .arg(written)
                                .arg(failed));
            button_->setText(U("閉じる"));
            return;
        }
        close();
    });
    scan_->Start();
}

LoudnessDialog::~LoudnessDialog() = default;

void LoudnessDialog::reject() {
    if (!ended_) {
        // Stops after the file being measured; the dialog closes at the end.
        scan_->Cancel();
        button_->setEnabled(false);
        return;
    }
    QDialog::reject();
}

LoudnessDialog* StartLoudnessScan(QWidget* parent, Decoder& decoder, const QStringList& paths, bool albums) {
    auto* d = new LoudnessDialog(decoder, paths, albums, parent);
    d->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    d->show();
    return d;
}

}  // namespace quorvex::platform
