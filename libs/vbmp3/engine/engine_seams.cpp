// Placeholder seams until the engine lands; replaced by the engine's own.
#include "internal.h"

namespace vbmp3::internal {
std::string OpenPath() { return {}; }
int64_t AudibleMs() { return -1; }
}  // namespace vbmp3::internal
