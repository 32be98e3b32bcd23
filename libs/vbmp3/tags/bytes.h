// Fixed-width integers in tag and container bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vbmp3::tags {

inline uint32_t Be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Four little-endian bytes of s from `at` on (the caller checks the length).
inline uint32_t Le32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace vbmp3::tags
