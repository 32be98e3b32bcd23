// The engine's seams for the lyrics area built into a fuzz target: the open
// file and the audible moment are whatever the target sets.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex::fuzz {
void SetOpenPath(const std::string& path);
void SetAudibleMs(int64_t ms);
}  // namespace quorvex::fuzz
