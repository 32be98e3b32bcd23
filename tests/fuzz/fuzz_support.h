// Helpers of the fuzz targets: inputs handed to code that reads files are
// written to a per-process folder on tmpfs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvex::fuzz {

// /dev/shm/quorvex-fuzz-<pid>/ ($TMPDIR or /tmp when /dev/shm is missing),
// made on first use and removed at a normal exit.
const std::string& ScratchDir();

// Writes the bytes to ScratchDir() + name (replacing what was there) and
// returns the full path.
std::string WriteInput(const std::string& name, const void* data, size_t size);
inline std::string WriteInput(const std::string& name, const std::string& bytes) {
    return WriteInput(name, bytes.data(), bytes.size());
}

// Ends the run as a finding: libFuzzer keeps the input as a crash file.
[[noreturn]] void Fail(const char* what);

}  // namespace quorvex::fuzz
