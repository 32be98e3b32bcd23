// The real media control interface: libmci's mciSendString.
#pragma once

#include "platform/media_control.h"

namespace quorvex::platform {

class MciMediaControl final : public MediaControl {
  public:
    int32_t sendString(const QString& command, QString* reply, int32_t replySize) override;
    int32_t openFile(const QString& path, bool sequencer) override;
    int32_t setOutputDevice(const QString& id) override;
    int32_t outputFallbacks() override;
};

}  // namespace quorvex::platform
