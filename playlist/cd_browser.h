// The CD view of the playlist window: the drive list Combo1, the track
// list File2 and the REFRESH and EJECT buttons. A drive is a device path or
// a .cue image; a track's path is the drive + "/" + its entry.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace quorvex::playlist {

// The CD services (libs/mci's CD drive list by default; tests use images).
struct CdPort {
    std::function<std::vector<std::string>()> drives;
    // Track entry names ("Track01.cda") of the disc in drive, in order.
    std::function<QStringList(const QString& drive)> tracks;
    std::function<void(const QString& drive)> eject;
};
CdPort DefaultCdPort();

class CdBrowser : public QWidget {
    Q_OBJECT
public:
    explicit CdBrowser(CdPort port, QWidget* parent = nullptr);

    // Fills Combo1 with the drives (and remembered, when it is an image not
    // among them) and selects remembered when listed.
    void FillDrives(const QString& remembered);
    // Adds a disc image to the drive list and chooses it.
    void AddImage(const QString& cuePath);
    // Combo1 click and REFRESH: reads the chosen drive's tracks.
    void ChooseDrive();
    // EJECT after the caller stopped a playing CD track: empties the track
    // list and asks the chosen drive to eject (no drive: nothing happens).
    void Eject();
    // The drive of the chosen Combo1 item ("- ( " + drive + " ) -"); "" for none.
    QString chosenDrive() const;
    int trackCount() const { return File2->count(); }
    QString trackPath(int i) const;
    // "" while File2 shows no disc.
    QString listedDrive() const { return listedDrive_; }

    static QString ItemText(const QString& drive) { return "- ( " + drive + " ) -"; }

    QLabel* Label2;
    QComboBox* Combo1;
    QListWidget* File2;
    QPushButton* Command1;
    QPushButton* Command2;

signals:
    void driveChosen(const QString& drive);
    void trackActivated(int index);
    void ejectClicked();

private:
    CdPort port_;
    QString listedDrive_;
};

}  // namespace quorvex::playlist
