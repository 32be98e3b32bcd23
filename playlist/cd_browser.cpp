#include "playlist/cd_browser.h"

#include <QGridLayout>

#include "platform/cd_drive_list.h"

namespace quorvex::playlist {

CdPort DefaultCdPort() {
    CdPort p;
    p.drives = [] { return platform::CdDrives(); };
    p.tracks = [](const QString& drive) { return platform::CdTrackNames(drive); };
    p.eject = [](const QString& drive) { platform::CdEject(drive); };
    return p;
}

CdBrowser::CdBrowser(CdPort port, QWidget* parent) : QWidget(parent), port_(std::move(port)) {
    Label2 = new QLabel(QStringLiteral("CD-Drive : "), this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    File2 = new QListWidget(this);
    File2->setObjectName("File2");
    Command1 = new QPushButton(QStringLiteral("REFRESH"), this);
    Command2 = new QPushButton(QStringLiteral("EJECT"), this);
    Command1->setToolTip(QStringLiteral("ドライブとトラックを読み直す"));
    Command2->setToolTip(QStringLiteral("ディスクを取り出す"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Command2, 0, 3);
    grid->addWidget(File2, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    connect(Combo1, QOverload<int>::of(&QComboBox::activated), this, [this] { ChooseDrive(); });
    connect(Command1, &QPushButton::clicked, this, [this] { ChooseDrive(); });
    connect(Command2, &QPushButton::clicked, this, [this] { emit ejectClicked(); });
    connect(File2, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit trackActivated(File2->row(item)); });
}

void CdBrowser::FillDrives(const QString& remembered) {
    Combo1->clear();
    QStringList drives;
    if (port_.drives) {
        for (const std::string& d : port_.drives()) drives << QString::fromStdString(d);
    }
    if (!remembered.isEmpty() && !drives.contains(remembered) &&
        remembered.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive)) {
        drives << remembered;
    }
    for (const QString& d : drives) Combo1->addItem(ItemText(d), d);
    const int at = drives.indexOf(remembered);
    if (at >= 0) Combo1->setCurrentIndex(at);
}

void CdBrowser::AddImage(const QString& cuePath) {
    int at = Combo1->findData(cuePath);
    if (at < 0) {
        Combo1->addItem(ItemText(cuePath), cuePath);
        at = Combo1->count() - 1;
    }
    Combo1->setCurrentIndex(at);
    ChooseDrive();
}

QString CdBrowser::chosenDrive() const {
    return Combo1->currentIndex() < 0 ? QString() : Combo1->currentData().toString();
}

void CdBrowser::ChooseDrive() {
    // Point the track list away first: a drive without a disc shows nothing.
    File2->clear();
    listedDrive_.clear();
    const QString drive = chosenDrive();
    if (drive.isEmpty()) return;
    emit driveChosen(drive);
    const QStringList tracks = port_.tracks ? port_.tracks(drive) : QStringList();
    if (tracks.isEmpty()) return;
    File2->addItems(tracks);
    listedDrive_ = drive;
}

void CdBrowser::Eject() {
    File2->clear();
    listedDrive_.clear();
    const QString drive = chosenDrive();
    if (drive.isEmpty() || !port_.eject) return;
    port_.eject(drive);
}

QString CdBrowser::trackPath(int i) const {
    if (i < 0 || i >= File2->count() || listedDrive_.isEmpty()) return {};
    return listedDrive_ + '/' + File2->item(i)->text();
}

}  // namespace quorvex::playlist
