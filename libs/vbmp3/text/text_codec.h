// The text rules of libvbmp3, shared by the tag and lyrics areas: the UTF-8
// check, the one iconv wrapper, legacy 8-bit and UTF-16 decoding, CP932
// encoding and the fixed-width record field rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vbmp3::text {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);

// What Convert does with a byte it cannot convert.
enum class OnInvalid {
    Fail,     // the whole conversion fails (also when a character is lost)
    Replace,  // '?' in its place; the conversion goes on one byte later
};
// iconv from one encoding to another (one converter per thread and pair,
// kept). False when the pair cannot be opened or, with Fail, on any invalid
// or unconvertible input; *out then holds what was converted so far.
bool Convert(const char* to, const char* from, std::string_view in, std::string* out,
             OnInvalid onInvalid);

// Legacy 8-bit tag text (ID3v1, Latin-1 marked ID3v2 frames, RIFF INFO):
// valid UTF-8 stays as it is, otherwise CP932 when the bytes decode as CP932,
// otherwise ISO-8859-1, so every byte string yields some text.
std::string LegacyToUtf8(std::string_view s);
std::string Latin1ToUtf8(std::string_view s);
// UTF-16 of the given byte order; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view s, bool bigEndian);

// A lyrics file or Lyrics3 field as UTF-8. A UTF-8 byte-order mark is
// dropped; UTF-16 with a byte-order mark is converted; valid UTF-8 is kept;
// anything else is taken as CP932 (Shift-JIS), undecodable bytes becoming '?'.
std::string DecodeLegacyText(std::string_view bytes);

// UTF-8 to CP932; false when some character has no CP932 form.
bool Utf8ToCp932(std::string_view s, std::string* out);

// Longest prefix of s of at most maxBytes bytes that ends on a character
// boundary (s is UTF-8; a stray byte counts as one character).
std::string_view CutUtf8(std::string_view s, size_t maxBytes);
// Same for CP932 bytes (a lead byte is never separated from its trail byte).
std::string_view CutCp932(std::string_view s, size_t maxBytes);

// Record field rules. FillField writes the text cut at the width on a
// character boundary and NUL-pads the rest (a full field carries no
// terminator). ReadField takes the bytes up to the first NUL (or the width),
// drops a character cut off at the end and trailing blanks.
void FillField(char* field, size_t width, std::string_view text);
std::string ReadField(const char* field, size_t width);

// Leading and trailing blanks, tabs, CR/LF and NULs removed.
std::string Trim(std::string_view s);

}  // namespace vbmp3::text
