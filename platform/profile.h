// Profile (ini) functions with the Windows profile semantics the program
// relies on. Text is UTF-8 (non-UTF-8 bytes read as CP932); section and key
// names compare without regard to case; the first of duplicate sections and
// of duplicate keys in a section wins. A write replaces the value where it
// stands, appends a missing key at the end of its section and a missing
// section at the end of the file, keeps every other line byte for byte, and
// replaces the file atomically.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace quorvex::platform {

// Width of a string read back, in UTF-8 bytes: the usual one, and the one
// for values that hold a path.
inline constexpr int kIniStringBytes = 127;
inline constexpr int kIniPathBytes = 4096;
// A larger file is no profile of ours: it reads as unreadable (defaults)
// and is never rewritten.
inline constexpr qint64 kIniMaxFileBytes = 16 * 1024 * 1024;

// The decimal integer at the start of the value (after blanks, optional
// sign); the default for a missing file, section or key; 0 when the value
// does not begin with a number.
int32_t IniReadInt(const QString& path, const QString& section, const QString& key,
                   int32_t def);
// The stored value (the default when missing), at most maxBytes UTF-8
// bytes, cut at its first NUL and never inside a character.
QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& def, int maxBytes = kIniStringBytes);
// Writes the value trimmed of blanks at both ends. True on success.
bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value);

// A profile file read once for many look-ups, and changed in memory for
// many keys that one replace then writes. The reads and changes follow the
// functions above exactly: a series of setString calls and one save give
// the file that the same series of IniWriteString calls gives. Reading
// costs one pass over the file and a sort of its name hashes; a look-up is
// a binary search. Memory is the file plus about 40 bytes a line.
class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads the file. A missing file reads as empty; false (and empty) when
    // it exists but cannot be read or is larger than kIniMaxFileBytes.
    bool load(const QString& path);

    int32_t readInt(const QString& section, const QString& key, int32_t def) const;
    QString readString(const QString& section, const QString& key, const QString& def,
                       int maxBytes = kIniStringBytes) const;

    // The change IniWriteString makes, in memory. False (and nothing
    // changed) for a section or key name that cannot be written.
    bool setString(const QString& section, const QString& key, const QString& value);
    // Writes the loaded file with every change through one atomic replace.
    bool save(const QString& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace quorvex::platform
