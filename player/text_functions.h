// Path and text helpers shared by every part of the program. Paths use "/".
#pragma once

#include <QString>

namespace quorvex {

// Text up to and including the last "/"; empty when there is none.
QString FolderOf(const QString& path);
// Text after the last "/"; the whole text when there is none.
QString FileNameOf(const QString& path);
// The text without the blanks (U+0020 only) at both ends.
QString TrimBlanks(const QString& text);
// Text up to (not including) the first NUL, blanks removed at both ends.
QString CutAtNul(const QString& text);

}  // namespace quorvex
