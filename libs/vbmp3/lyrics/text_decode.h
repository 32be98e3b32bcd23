// Text helpers of the lyrics area: legacy text to UTF-8 and fixed-width
// record fields that never cut a character in two.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vbmp3::lyrics {

// Bytes of a lyrics file or tag field as UTF-8. A UTF-8 byte-order mark is
// dropped; UTF-16 with a byte-order mark is converted; valid UTF-8 is kept;
// anything else is taken as CP932 (Shift-JIS), undecodable bytes becoming '?'.
std::string DecodeLegacyText(const std::string& bytes);

bool IsValidUtf8(const std::string& s);

// The longest prefix of s of at most maxBytes bytes that ends on a character
// boundary (s is UTF-8).
std::string CutUtf8(const std::string& s, size_t maxBytes);

// Writes s into a fixed-width field: at most width bytes, cut on a character
// boundary, the rest NUL. A full field carries no terminator.
void FillField(char* field, size_t width, const std::string& s);

// Opens a regular file for reading without ever blocking (a FIFO or device
// under a lyrics name is refused); nullptr when it cannot.
FILE* OpenRegularFile(const char* path);

}  // namespace vbmp3::lyrics
