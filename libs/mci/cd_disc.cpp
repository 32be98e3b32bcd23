#include "cd_disc.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "cue_sheet.h"
#include "log.h"
#include "mci.h"

namespace quorvex::mci {

namespace {
bool endsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// libcdio's messages through our log. An empty drive is normal when drives
// are listed, so its errors are warnings; the failed command says the rest.
void sayCdio(cdio_log_level_t level, const char* message) {
    if (level == CDIO_LOG_ASSERT)
        QLOG_ERROR("mci", "libcdio: %s", message);
    else if (level >= CDIO_LOG_ERROR)
        QLOG_WARN("mci", "libcdio: %s", message);
    else
        QLOG_DEBUG("mci", "libcdio: %s", message);
}

// Paranoia reports its progress through a callback; we need none.
void ignoreProgress(long, paranoia_cb_mode_t) {}

}  // namespace

bool splitCdTrackPath(const std::string& path, std::string* drive, int* track) {
    // "/Track" + two digits + ".cda" is 12 characters; a drive name before it.
    if (path.size() < 13 || !endsWithNoCase(path, ".cda")) return false;
    const size_t at = path.size() - 12;
    if (!endsWithNoCase(path.substr(0, at + 6), "/track")) return false;
    const char d1 = path[at + 6], d2 = path[at + 7];
    if (!std::isdigit(static_cast<unsigned char>(d1)) ||
        !std::isdigit(static_cast<unsigned char>(d2)))
        return false;
    if (drive) *drive = path.substr(0, at);
    if (track) *track = (d1 - '0') * 10 + (d2 - '0');
    return true;
}

bool CdDisc::isImagePath(const std::string& drive) { return endsWithNoCase(drive, ".cue"); }

CdDisc::~CdDisc() {
    if (paranoia_) cdio_paranoia_free(paranoia_);
    if (drive_) cdio_cddap_close_no_free_cdio(drive_);
    if (cdio_) cdio_destroy(cdio_);
}

std::unique_ptr<CdDisc> CdDisc::open(const std::string& drive, int* error) {
    static std::once_flag routed;
    std::call_once(routed, [] { cdio_log_set_handler(sayCdio); });
    cdio_loglevel_default = CDIO_LOG_ERROR;
    int dummy = 0;
    if (!error) error = &dummy;
    struct stat st {};
    if (drive.empty() || ::stat(drive.c_str(), &st) != 0) {
        *error = MCI_ERR_FILE_NOT_FOUND;
        return nullptr;
    }
    const bool image = isImagePath(drive);
    if (image ? !S_ISREG(st.st_mode) : !(S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))) {
        *error = MCI_ERR_FILE_NOT_FOUND;
        return nullptr;
    }
    // The BIN/CUE driver reads and writes outside its tables on some sheets.
    if (image && !CueFileIsSafe(drive)) {
        *error = MCI_ERR_INVALID_FILE;
        return nullptr;
    }
    std::unique_ptr<CdDisc> d(new CdDisc);
    d->cdio_ = cdio_open(drive.c_str(), image ? DRIVER_BINCUE : DRIVER_DEVICE);
    if (!d->cdio_) {
        QLOG_DEBUG("mci", "libcdio cannot open %s", drive.c_str());
        *error = image ? MCI_ERR_INVALID_FILE : MCI_ERR_DEVICE_NOT_READY;
        return nullptr;
    }
    const track_t first = cdio_get_first_track_num(d->cdio_);
    const track_t count = cdio_get_num_tracks(d->cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        QLOG_DEBUG("mci", "%s: no tracks", drive.c_str());
        *error = image ? MCI_ERR_INVALID_FILE : MCI_ERR_DEVICE_NOT_READY;
        return nullptr;
    }
    for (int t = first; t < first + count; ++t) {
        const lsn_t start = cdio_get_track_lsn(d->cdio_, track_t(t));
        const lsn_t end = t + 1 < first + count
                              ? cdio_get_track_lsn(d->cdio_, track_t(t + 1))
                              : cdio_get_track_lsn(d->cdio_, CDIO_CDROM_LEADOUT_TRACK);
        if (start == CDIO_INVALID_LSN || end == CDIO_INVALID_LSN || end < start) continue;
        CdTrackInfo info;
        info.number = t;
        info.startLsn = start;
        info.sectors = end - start;
        info.audio = cdio_get_track_format(d->cdio_, track_t(t)) == TRACK_FORMAT_AUDIO;
        d->tracks_.push_back(info);
    }
    if (!image) {
        d->drive_ = cdio_cddap_identify_cdio(d->cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
        if (d->drive_ && cdio_cddap_open(d->drive_) == 0) {
            d->paranoia_ = cdio_paranoia_init(d->drive_);
            if (d->paranoia_)
                cdio_paranoia_modeset(d->paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        }
    }
    *error = MCI_OK;
    return d;
}

const CdTrackInfo* CdDisc::track(int number) const {
    for (const CdTrackInfo& t : tracks_)
        if (t.number == number) return &t;
    return nullptr;
}

const CdTrackInfo* CdDisc::audioTrackFrom(int32_t lsn) const {
    for (const CdTrackInfo& t : tracks_)
        if (t.audio && lsn < t.startLsn + t.sectors) return &t;
    return nullptr;
}

int32_t CdDisc::audioEndLsn() const {
    int32_t end = 0;
    for (const CdTrackInfo& t : tracks_)
        if (t.audio) end = std::max(end, t.startLsn + t.sectors);
    return end;
}

bool CdDisc::readSector(int32_t lsn, uint8_t* out) {
    if (paranoia_) {
        if (lsn != paranoiaNext_) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
        const int16_t* data = cdio_paranoia_read_limited(paranoia_, ignoreProgress, 5);
        if (!data) {
            paranoiaNext_ = -1;
            return false;
        }
        std::memcpy(out, data, kCdSectorBytes);
        paranoiaNext_ = lsn + 1;
        return true;
    }
    return cdio_read_audio_sectors(cdio_, out, lsn, 1) == DRIVER_OP_SUCCESS;
}

}  // namespace quorvex::mci
