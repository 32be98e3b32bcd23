// A scripted outside encoder: every call is logged, results come from the
// fields; processFrame answers `frameResults` in order, then `lastFrame`.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>

#include "libs/gogo/gogo.h"
#include "platform/encoder.h"

namespace quorvex::testing {

class FakeEncoder : public platform::Encoder {
  public:
    int32_t initResult = MPGE_OK;
    int32_t detectResult = MPGE_OK;
    int32_t frames = 5;
    std::deque<int32_t> frameResults;
    int32_t lastFrame = MPGE_FINISHED;
    QStringList calls;
    std::function<void()> onFrame;  // runs inside each processFrame

    int count(const QString& call) const { return calls.filter(call).size(); }

    int32_t initializeWork() override { return log("init"), initResult; }
    int32_t setConfigure(int32_t item, int32_t value, const QString* text) override {
        log(QStringLiteral("set %1 %2%3").arg(item).arg(value).arg(text ? ' ' + *text : QString()));
        return MPGE_OK;
    }
    int32_t detectConfigure() override { return log("detect"), detectResult; }
    int32_t getConfigure(int32_t item, int32_t* value) override {
        log(QStringLiteral("get %1").arg(item));
        if (value) *value = frames;
        return MPGE_OK;
    }
    int32_t processFrame() override {
        log("frame");
        if (onFrame) onFrame();
        if (frameResults.empty()) return lastFrame;
        const int32_t r = frameResults.front();
        frameResults.pop_front();
        return r;
    }
    int32_t closeCoder() override { return log("close"), MPGE_OK; }
    int32_t endCoder() override { return log("end"), MPGE_OK; }
    int32_t getUnitStates(int32_t* states) override {
        if (states) *states = 0;
        return log("units"), MPGE_OK;
    }

  private:
    void log(const QString& call) { calls << call; }
};

}  // namespace quorvex::testing
