#include "cd_drives.h"  // libs/mci

#include "platform/cd_drive_list.h"

namespace quorvex::platform {

std::vector<std::string> CdDrives() { return mci::cdDrives(); }

QStringList CdTrackNames(const QString& drive) {
    QStringList out;
    for (const mci::CdTrackEntry& t : mci::cdTracks(drive.toStdString())) {
        out << QString::fromStdString(t.name);
    }
    return out;
}

void CdEject(const QString& drive) { mci::cdEject(drive.toStdString()); }

}  // namespace quorvex::platform
