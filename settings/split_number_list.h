// SplitNumberList and its shared table ValueList.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace quorvex {

// Indexes 0..12; filled from index 1; never cleared between calls.
extern std::array<int32_t, 13> ValueList;

// Splits a comma list into ValueList(1..12): blanks anywhere in a field are
// ignored, an optional sign, digits with an optional decimal part, reading
// stops at the first other character, rounded half to even; an empty field
// reads 0; a trailing comma ends the list; fields after the twelfth are
// dropped. Returns the number of fields seen.
int SplitNumberList(const QString& text);

}  // namespace quorvex
