// CD drives and their discs, for the program's CD browser and eject.
// A drive is named by its device path (/dev/sr0) or by a .cue image; a
// track's path is the drive + "/Track" + two digits + ".cda".
// All calls block while they read the disc's table of contents; call them
// from the user interface thread like any other file listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mci.h"

namespace quorvex::mci {

struct CdTrackEntry {
    int number = 0;        // as on the disc, 1..99
    std::string name;      // "Track01.cda"
    std::string path;      // drive + "/" + name
    int64_t startMs = 0;   // from the start of the disc (as "status ... position track")
    int64_t lengthMs = 0;  // as "status ... length track"
};

// Device paths of the CD drives present (empty when there is none).
QUORVEX_MCI_API std::vector<std::string> cdDrives();
// The audio tracks of the disc in drive, in order; empty when the drive or
// image cannot be read or holds no disc.
QUORVEX_MCI_API std::vector<CdTrackEntry> cdTracks(const std::string& drive);
// True when path has the track form and that audio track is on its disc.
QUORVEX_MCI_API bool cdTrackExists(const std::string& path);
// Ejects the disc of a drive. Nothing happens for an image or when the
// device cannot be opened; the eject's own result is not reported.
QUORVEX_MCI_API void cdEject(const std::string& drive);

}  // namespace quorvex::mci
