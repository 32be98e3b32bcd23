// Profile (ini) functions with the Windows profile semantics the program
// relies on. Text is UTF-8 (non-UTF-8 bytes read as CP932); section and key
// names compare without regard to case; the first of duplicate keys wins.
// A write replaces the value where it stands, appends a missing key at the
// end of its section and a missing section at the end of the file, keeps
// every other line byte for byte, and replaces the file atomically.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvex::platform {

// The decimal integer at the start of the value (after blanks, optional
// sign); the default for a missing file, section or key; 0 when the value
// does not begin with a number.
int32_t IniReadInt(const QString& path, const QString& section, const QString& key,
                   int32_t def);
// The stored value (the default when missing), at most 127 UTF-8 bytes,
// cut at its first NUL and never inside a character.
QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& def);
// Writes the value trimmed of blanks at both ends. True on success.
bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value);

}  // namespace quorvex::platform
