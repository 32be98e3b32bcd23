// The real encoder: libgogo.so loaded with dlopen, every call resolved once
// at load. A call whose symbol the library lacks answers MPGE_ERR_STATE
// without calling anything.
#pragma once

#include <QString>
#include <memory>

#include "platform/encoder.h"

namespace quorvex::platform {

class GogoEncoder final : public Encoder {
  public:
    // nullptr when the file is missing or cannot be loaded (the reason goes
    // to *error when given).
    static std::unique_ptr<GogoEncoder> Load(const QString& libraryPath, QString* error = nullptr);
    ~GogoEncoder() override;

    int32_t initializeWork() override;
    int32_t setConfigure(int32_t item, int32_t value, const QString* text) override;
    int32_t detectConfigure() override;
    int32_t getConfigure(int32_t item, int32_t* value) override;
    int32_t processFrame() override;
    int32_t closeCoder() override;
    int32_t endCoder() override;
    int32_t getUnitStates(int32_t* states) override;

  private:
    struct Symbols;
    GogoEncoder(void* handle, std::unique_ptr<Symbols> symbols);
    void* handle_;
    std::unique_ptr<Symbols> symbols_;
};

}  // namespace quorvex::platform
