// Number rounding and the display number formats the program uses.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex {

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int64_t RoundHalfEven(double value);
// Integer division truncating toward zero (C++ semantics, named for clarity).
inline int64_t DivTrunc(int64_t a, int64_t b) { return a / b; }

// Patterns "0", "00", "00.0" and "#,000" as the platform formats them:
// "0" plain integer; "00" at least two digits; "00.0" at least two integer
// digits and one decimal; "#,000" thousands separators, at least 3 digits.
QString FormatNumber(double value, const QString& pattern);
// The platform's number-to-text: one blank before a non-negative number.
QString NumberText(int64_t value);

}  // namespace quorvex
