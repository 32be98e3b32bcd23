// The output devices the user can choose from and what goes with a choice:
// the ids are those of the engine libraries ("" the automatic rule,
// "pulse:<sink>", "alsa:<device>"; libs/audio_out/output.h), the labels what
// the options window shows, and the mixer that the volume bar drives for a
// device.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace quorvex::platform {

struct OutputDevice {
    QString id;
    QString label;
    bool operator==(const OutputDevice& o) const { return id == o.id && label == o.label; }
};

// The sound server's sinks by their descriptions (waiting at most timeoutMs
// for a server; none without one), then ALSA's "default" and each card's hw
// and plughw devices.
std::vector<OutputDevice> ListOutputDevices(int timeoutMs = 1000);

// True for an id the libraries open ("" included).
bool IsDeviceId(const QString& id);

// The name inside an id ("second" of "pulse:second", "hw:CARD=PCH,DEV=0" of
// an ALSA id), for a message about a device no listing knows any more.
QString DeviceNameOf(const QString& id);

// The label the latest listing gave the id, else DeviceNameOf(id) (a
// device gone before any listing saw it).
QString DeviceLabelOf(const QString& id);

// The ALSA control device whose volumes go with an output: "default" for
// the automatic rule (and whenever QUORVEX_ALSA_DEVICE forces the output),
// the chosen sink through ALSA's pulse plugin ("pulse:<sink>"), an ALSA
// device's card ("hw:CARD=<id>", "hw:<n>").
std::string MixerDeviceFor(const QString& id);

}  // namespace quorvex::platform
