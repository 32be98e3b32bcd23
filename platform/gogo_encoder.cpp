#include "platform/gogo_encoder.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include "libs/gogo/gogo.h"

namespace quorvex::platform {

#define QUORVEX_GOGO_CALLS(X)                                                             \
    X(MPGE_initializeWorkVB) X(MPGE_setConfigureVB) X(MPGE_detectConfigureVB)             \
        X(MPGE_getConfigureVB) X(MPGE_processFrameVB) X(MPGE_closeCoderVB) X(MPGE_endCoderVB) \
            X(MPGE_getUnitStatesVB)

struct GogoEncoder::Symbols {
#define QUORVEX_DECLARE(name) decltype(&::name) name = nullptr;
    QUORVEX_GOGO_CALLS(QUORVEX_DECLARE)
#undef QUORVEX_DECLARE
};

std::unique_ptr<GogoEncoder> GogoEncoder::Load(const QString& libraryPath, QString* error) {
    if (!QFileInfo::exists(libraryPath)) {
        if (error) *error = QStringLiteral("no file %1").arg(libraryPath);
        return nullptr;
    }
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto symbols = std::make_unique<Symbols>();
#define QUORVEX_RESOLVE(name) symbols->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
    QUORVEX_GOGO_CALLS(QUORVEX_RESOLVE)
#undef QUORVEX_RESOLVE
    return std::unique_ptr<GogoEncoder>(new GogoEncoder(handle, std::move(symbols)));
}

GogoEncoder::GogoEncoder(void* handle, std::unique_ptr<Symbols> symbols)
    : handle_(handle), symbols_(std::move(symbols)) {}

// The library stays loaded for the rest of the run: an encoding may still
// hold its state when the object goes at shut-down.
GogoEncoder::~GogoEncoder() = default;

#define CALL(name, ...) (symbols_->name ? symbols_->name(__VA_ARGS__) : MPGE_ERR_STATE)

int32_t GogoEncoder::initializeWork() { return CALL(MPGE_initializeWorkVB); }
int32_t GogoEncoder::setConfigure(int32_t item, int32_t value, const QString* text) {
    if (!text) return CALL(MPGE_setConfigureVB, item, value, nullptr);
    const QByteArray bytes = QFile::encodeName(*text);
    return CALL(MPGE_setConfigureVB, item, value, bytes.constData());
}
int32_t GogoEncoder::detectConfigure() { return CALL(MPGE_detectConfigureVB); }
int32_t GogoEncoder::getConfigure(int32_t item, int32_t* value) {
    return CALL(MPGE_getConfigureVB, item, value);
}
int32_t GogoEncoder::processFrame() { return CALL(MPGE_processFrameVB); }
int32_t GogoEncoder::closeCoder() { return CALL(MPGE_closeCoderVB); }
int32_t GogoEncoder::endCoder() { return CALL(MPGE_endCoderVB); }
int32_t GogoEncoder::getUnitStates(int32_t* states) { return CALL(MPGE_getUnitStatesVB, states); }

#undef CALL

}  // namespace quorvex::platform
