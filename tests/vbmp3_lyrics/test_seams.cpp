#include "test_seams.h"

#include "internal.h"

namespace {
std::string g_path;
int64_t g_ms = -1;
}  // namespace

namespace lyrics_test {
void SetOpenPath(const std::string& path) { g_path = path; }
void SetAudibleMs(int64_t ms) { g_ms = ms; }
}  // namespace lyrics_test

namespace vbmp3::internal {
std::string OpenPath() { return g_path; }
int64_t AudibleMs() { return g_ms; }
bool CodedTagLyrics(const std::string&, std::string*) { return false; }  // no tags area here
}  // namespace vbmp3::internal
