// The real media control interface: libmci's mciSendString.
#pragma once

#include "platform/media_control.h"

namespace quorvex::platform {

class MciMediaControl final : public MediaControl {
  public:
    int32_t sendString(const QString& command, QString* reply, int32_t replySize) override;
};

}  // namespace quorvex::platform
