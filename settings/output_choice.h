// The items of the options window's output choice: "自動" (the automatic
// rule, id ""), then the devices listed (the sound server's sinks by their
// descriptions, ALSA's devices), and a chosen device the listing no longer
// holds, marked as missing, so that the window shows the choice in force.
#pragma once

#include <vector>

#include "platform/output_devices.h"

namespace quorvex::settings {

std::vector<platform::OutputDevice> OutputChoices(const std::vector<platform::OutputDevice>& listed,
                                                  const QString& chosen);

}  // namespace quorvex::settings
