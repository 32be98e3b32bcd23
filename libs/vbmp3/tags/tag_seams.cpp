// Placeholder seams until the tag reader lands; replaced by the tag area's own.
#include "internal.h"

namespace vbmp3::internal {
int32_t TagFlags(const std::string&) { return 0; }
bool ReadTag(const std::string&, TagInfo*) { return false; }
bool ReadMpegInfo(const std::string&, MpegInfo*) { return false; }
}  // namespace vbmp3::internal
