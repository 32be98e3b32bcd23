// Fixed-width text fields of the records exchanged with the decoder library.
#pragma once

#include <QString>
#include <cstddef>

namespace quorvex {

// Writes text left-aligned, blank-padded to width, cut at width bytes but
// never inside a UTF-8 character (the cut character's bytes become blanks).
void WriteField(char* field, std::size_t width, const QString& text);
// The field's text up to its first NUL (or the whole width), decoded as
// UTF-8 or CP932. Not trimmed: apply CutAtNul where the caller says so.
QString ReadField(const char* field, std::size_t width);

}  // namespace quorvex
