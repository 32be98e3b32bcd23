// The program folder: where Quorvex.ini, Quorvex.m3u, skin/, the help page,
// libvbmp3.so and libgogo.so live. QUORVEX_HOME when set, else the folder
// of the running executable.
//
// An installed program (/usr, /opt) cannot write its folder. Then the files
// it writes (Quorvex.ini, Quorvex.m3u) live in the user folder,
// $XDG_CONFIG_HOME/quorvex (~/.config/quorvex when unset), and skins are
// looked up there first and in the program folder second.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvex::platform {

// Absolute folder path without a trailing "/" (except for "/" itself).
QString ProgramFolder();
// The folder, then "/" unless it already ends with one, then the name.
QString ProgramFile(const QString& name);

// $XDG_CONFIG_HOME/quorvex, or ~/.config/quorvex (a relative
// XDG_CONFIG_HOME is ignored, as the base-directory rules ask).
QString UserFolder();
// Where the program's own files are written: the program folder when the
// user may write it, else UserFolder() (created when missing).
QString WritableFolder();
// WritableFolder() + "/" + name.
QString WritableFile(const QString& name);

// The folders holding skins, first match wins: UserFolder()/skin when the
// program folder is not writable, then ProgramFolder()/skin. Each ends
// with "/".
QStringList SkinRoots();
// The folder of the skin called name ("name/" below the first root that
// has it, else below the program folder's skin root), ending with "/".
QString SkinFolderOf(const QString& name);

}  // namespace quorvex::platform
