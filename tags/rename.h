// Renaming the current track's file to a name typed in the tag editor: the
// checks a name must pass (it stays in the file's own folder) and the rename
// that never replaces an existing file.
#pragma once

#include <QString>

namespace quorvex::tags {

// Longest file name the file systems take, in bytes.
inline constexpr int kMaxNameBytes = 255;

enum class NameCheck {
    Ok,
    Invalid,  // "ファイル名が不正です"
};

// Checks the text of the proposal box: blanks trimmed at both ends (other
// white space is part of the name); refused when empty, when it begins with
// "() " (a template whose artist was missing), when it holds "/" or a NUL,
// is "." or "..", or is only an extension (".mp3", no other dot). A name
// longer than kMaxNameBytes bytes is cut on a UTF-8 character boundary
// before its extension (the text from its last "."); refused when the cut
// leaves no usable name. *name is the name to use.
NameCheck CheckNewName(const QString& text, QString* name);

// Renames from to to when no file of that name exists: renameat2 with
// RENAME_NOREPLACE, or link and unlink where the file system lacks it. The
// file's bytes, inode and permissions stay. 0, or the errno of the failure
// (EEXIST when to exists). Plain C strings so any caller can use it.
int RenameNoReplace(const char* from, const char* to);
// The same on paths in the file system's encoding.
bool RenameNoReplace(const QString& from, const QString& to);

}  // namespace quorvex::tags
