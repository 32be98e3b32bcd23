// Start-up step of the outside encoder: libgogo.so in the program folder
// is loaded and asked for its unit states once; the answer is not used.
// The library stays loaded for the converter.
#pragma once

#include <QString>

namespace quorvex::app {

// True when the library loaded and answered.
bool QueryEncoderUnits(const QString& libraryPath);

}  // namespace quorvex::app
