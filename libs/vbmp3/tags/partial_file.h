// The hidden partial copy a writer fills beside its destination and renames
// over it when it is complete: ".<name>.quorvex-XXXXXX" in the destination's
// folder, locked (flock) for as long as its writer holds it open. Copies that
// a killed writer left are removed by the next write into the same folder.
#pragma once

#include <string>

namespace vbmp3 {

// A partial copy older than this (by its last change) and not locked is a
// leftover: no running write leaves its file unchanged for so long.
inline constexpr int kPartialFileAgeSeconds = 3600;

// Creates the partial copy for `destination` (mode 0600, close-on-exec,
// locked) and returns its descriptor, its path in *path; -1 when it cannot
// be made. The first creation in a folder in this process removes the
// leftovers there first (SweepPartialFiles).
int CreatePartialFile(const std::string& destination, std::string* path);

// Removes from `folder` the partial copies that are ours by name, owned by
// this user, regular files, unlocked and unchanged for at least `ageSeconds`.
// Returns how many went.
int SweepPartialFiles(const std::string& folder, int ageSeconds = kPartialFileAgeSeconds);

}  // namespace vbmp3
