// Seams of the lyrics area, set by the tests.
#pragma once

#include <cstdint>
#include <string>

namespace lyrics_test {
void SetOpenPath(const std::string& path);
void SetAudibleMs(int64_t ms);
}  // namespace lyrics_test
