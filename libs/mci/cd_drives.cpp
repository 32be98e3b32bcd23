#include "cd_drives.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cd_disc.h"
#include "cd_source.h"

namespace quorvex::mci {

std::vector<std::string> cdDrives() {
    cdio_loglevel_default = CDIO_LOG_ERROR;
    std::vector<std::string> drives;
    char** list = cdio_get_devices(DRIVER_DEVICE);  // NULL when there is no drive
    if (!list) return drives;
    for (char** p = list; *p; ++p) drives.emplace_back(*p);
    cdio_free_device_list(list);
    return drives;
}

std::vector<CdTrackEntry> cdTracks(const std::string& drive) {
    std::vector<CdTrackEntry> entries;
    std::unique_ptr<CdDisc> disc = CdDisc::open(drive, nullptr);
    if (!disc) return entries;
    for (const CdTrackInfo& t : disc->tracks()) {
        if (!t.audio || t.number < 1 || t.number > 99) continue;
        char name[16];
        std::snprintf(name, sizeof name, "Track%02d.cda", t.number);
        CdTrackEntry e;
        e.number = t.number;
        e.name = name;
        e.path = drive + "/" + name;
        e.startMs = CdSource::msForLsn(t.startLsn);
        e.lengthMs = CdSource::msForLsn(t.sectors);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool cdTrackExists(const std::string& path) {
    std::string drive;
    int number = 0;
    if (!splitCdTrackPath(path, &drive, &number)) return false;
    std::unique_ptr<CdDisc> disc = CdDisc::open(drive, nullptr);
    const CdTrackInfo* t = disc ? disc->track(number) : nullptr;
    return t && t->audio;
}

void cdEject(const std::string& drive) {
    // Only a block device can eject; an image, a missing device or one we
    // may not open is left alone (libcdio's eject must not see images).
    struct stat st {};
    if (CdDisc::isImagePath(drive) || ::stat(drive.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return;
    const int fd = ::open(drive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    (void)::ioctl(fd, CDROMEJECT, 0);
    ::close(fd);
}

}  // namespace quorvex::mci
