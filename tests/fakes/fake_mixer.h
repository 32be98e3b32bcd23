// A mixer for tests: lines with a range and a value each, a log of the
// writes, and a way to move a value as another program would.
#pragma once

#include <QStringList>
#include <array>
#include <optional>

#include "platform/mixer.h"

namespace quorvex::fakes {

class FakeMixer : public platform::Mixer {
  public:
    struct Line {
        int32_t maximum = 0;
        uint32_t value = 0;
    };
    bool opens = true;
    bool readable = true;
    bool open = false;
    // Lines Master, Wave, Cd, Synth; empty: missing.
    std::array<std::optional<Line>, 4> lines;
    QStringList calls;

    bool Open() override {
        calls << "Open";
        open = opens;
        return opens;
    }
    void Close() override {
        calls << "Close";
        open = false;
    }
    bool GetControl(platform::MixerLine line, platform::MixerControl* control) override {
        const int i = static_cast<int>(line);
        if (!open || !lines[i]) return false;
        *control = {i, 0, lines[i]->maximum};
        return true;
    }
    bool ReadValue(const platform::MixerControl& control, uint32_t* value) override {
        if (!open || !readable || !lines[control.id]) return false;
        *value = lines[control.id]->value;
        return true;
    }
    bool WriteValue(const platform::MixerControl& control, uint32_t value) override {
        if (!open || !lines[control.id]) return false;
        calls << QStringLiteral("Write %1 %2").arg(control.id).arg(value);
        lines[control.id]->value = value;
        return true;
    }
    // The device the next Open attaches.
    std::string device = "default";
    void SetDevice(const std::string& d) override {
        calls << QStringLiteral("Device %1").arg(QString::fromStdString(d));
        device = d;
    }
    // Another program sets a line.
    void SetFromOutside(platform::MixerLine line, uint32_t value) {
        lines[static_cast<int>(line)]->value = value;
        if (onOutsideChange) onOutsideChange();
    }
};

}  // namespace quorvex::fakes
