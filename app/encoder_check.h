// The outside encoder libgogo.so in the program folder: loaded for the
// converter, and asked for its unit states once by the start-up step (the
// answer is not used). The library stays loaded for the rest of the run.
#pragma once

#include <QString>
#include <memory>

#include "platform/encoder.h"

namespace quorvex::app {

// The encoder at libraryPath (default: libgogo.so in the program folder);
// nullptr when it cannot be loaded.
std::unique_ptr<platform::Encoder> LoadEncoder(const QString& libraryPath = QString());

// The start-up step without the converter: loads the library and asks it
// once. True when the library loaded and answered.
bool QueryEncoderUnits(const QString& libraryPath);

}  // namespace quorvex::app
