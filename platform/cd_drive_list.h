// The CD drives and their discs as the media control library (libs/mci)
// reads them. A drive is a device path (/dev/sr0) or a .cue disc image.
// The calls block while they read a disc's table of contents; UI thread.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace quorvex::platform {

// Device paths of the CD drives present.
std::vector<std::string> CdDrives();
// Track entry names ("Track01.cda") of the disc in drive, in order; empty
// when the drive or image cannot be read.
QStringList CdTrackNames(const QString& drive);
// Ejects the disc of a drive; an image or an unusable device does nothing.
void CdEject(const QString& drive);

}  // namespace quorvex::platform
