// Text helpers of the tag area: UTF-8 checks, legacy 8-bit and UTF-16
// decoding, CP932 encoding, and the fixed-width record field rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vbmp3::tags {

bool IsValidUtf8(std::string_view s);

// Legacy 8-bit text (ID3v1, Latin-1 marked ID3v2 frames, RIFF INFO, Lyrics3):
// valid UTF-8 stays as it is, otherwise CP932 when the bytes decode as CP932,
// otherwise ISO-8859-1, so every byte string yields some text.
std::string LegacyToUtf8(std::string_view s);
std::string Latin1ToUtf8(std::string_view s);
// UTF-16 with byte order mark (bom true) or big-endian without one; unpaired
// surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view s, bool bigEndian);

// UTF-8 to CP932; false when some character has no CP932 form.
bool Utf8ToCp932(std::string_view s, std::string* out);

// Longest prefix of s of at most maxBytes bytes that ends on a character
// boundary (s is UTF-8).
std::string_view CutUtf8(std::string_view s, size_t maxBytes);
// Same for CP932 bytes (a lead byte is never separated from its trail byte).
std::string_view CutCp932(std::string_view s, size_t maxBytes);

// Record field rules. FillField writes the text cut at the width on a
// character boundary and NUL-pads the rest. ReadField takes the bytes up to
// the first NUL (or the width), drops a character cut off at the end and
// trailing blanks.
void FillField(char* field, size_t width, std::string_view text);
std::string ReadField(const char* field, size_t width);

// Leading and trailing blanks, tabs, CR/LF and NULs removed.
std::string Trim(std::string_view s);

}  // namespace vbmp3::tags
