#include "app/encoder_check.h"

#include "libs/gogo/gogo.h"
#include "platform/gogo_encoder.h"
#include "platform/program_folder.h"

namespace quorvex::app {

std::unique_ptr<platform::Encoder> LoadEncoder(const QString& libraryPath) {
    return platform::GogoEncoder::Load(
        libraryPath.isEmpty() ? platform::ProgramFile(QStringLiteral("libgogo.so")) : libraryPath);
}

bool QueryEncoderUnits(const QString& libraryPath) {
    static std::unique_ptr<platform::Encoder> kept;
    std::unique_ptr<platform::Encoder> encoder = LoadEncoder(libraryPath);
    if (!encoder) return false;
    int32_t states = 0;
    const bool answered = encoder->getUnitStates(&states) == MPGE_OK;
    kept = std::move(encoder);
    return answered;
}

}  // namespace quorvex::app
