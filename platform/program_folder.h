// The program folder: where Quorvex.ini, Quorvex.m3u, skin/, the help page,
// libvbmp3.so and libgogo.so live. QUORVEX_HOME when set, else the folder
// of the running executable.
#pragma once

#include <QString>

namespace quorvex::platform {

// Absolute folder path without a trailing "/" (except for "/" itself).
QString ProgramFolder();
// The folder, then "/" unless it already ends with one, then the name.
QString ProgramFile(const QString& name);

}  // namespace quorvex::platform
