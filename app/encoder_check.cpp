#include "app/encoder_check.h"

#include <QFile>

#include <cstdint>
#include <dlfcn.h>

namespace quorvex::app {

bool QueryEncoderUnits(const QString& libraryPath) {
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    using UnitStates = int32_t (*)(int32_t*);
    auto call = reinterpret_cast<UnitStates>(dlsym(handle, "MPGE_getUnitStatesVB"));
    if (!call) return false;
    int32_t states = 0;
    call(&states);
    return true;
}

}  // namespace quorvex::app
