// Stand-in for the engine's seams: the open file is whatever the test sets.
#include "internal.h"
#include "tag_fixtures.h"

namespace {
std::string g_openPath;
}

void SetOpenPath(const std::string& path) { g_openPath = path; }

namespace vbmp3::internal {
std::string OpenPath() { return g_openPath; }
int64_t AudibleMs() { return -1; }
}  // namespace vbmp3::internal
