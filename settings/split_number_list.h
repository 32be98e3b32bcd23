// SplitNumberList: the comma lists of the settings and skin files.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace quorvex {

// The fields of a list, indexes 1..12 (0 is never written). The caller
// keeps one table for a run of lists: a list shorter than the one before
// leaves the later fields as they were.
using NumberList = std::array<int32_t, 13>;

// Splits a comma list into values(1..12): blanks anywhere in a field are
// ignored, an optional sign, digits with an optional decimal part, reading
// stops at the first other character, rounded half to even; an empty field
// reads 0; a trailing comma ends the list; fields after the twelfth are
// dropped. Returns the number of fields seen.
int SplitNumberList(const QString& text, NumberList& values);

}  // namespace quorvex
