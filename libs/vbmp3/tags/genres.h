// The ID3v1 genre list (with the Winamp extensions, 0-191); 192-255 empty.
#pragma once

#include <string_view>

namespace vbmp3::tags {

inline constexpr int kGenreCount = 256;
// Name of genre number n; "" for numbers without a name or out of range.
std::string_view GenreName(int n);
// Number of a genre name (case-insensitive), -1 when it has none.
int GenreNumber(std::string_view name);

}  // namespace vbmp3::tags
