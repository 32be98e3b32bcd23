#include "platform/output_devices.h"

#include <QHash>

#include "device_list.h"
#include "output.h"

namespace quorvex::platform {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// The labels of the latest listing, by id (UI thread).
QHash<QString, QString>& Labels() {
    static QHash<QString, QString> labels;
    return labels;
}

}  // namespace

std::vector<OutputDevice> ListOutputDevices(int timeoutMs) {
    std::vector<OutputDevice> out;
    for (const auto& d : audio::ListPulseSinks(timeoutMs)) out.push_back({Q(d.id), Q(d.description)});
    for (const auto& d : audio::ListAlsaDevices())
        out.push_back({Q(d.id), QStringLiteral("ALSA: ") + Q(d.description)});
    for (const OutputDevice& d : out) Labels().insert(d.id, d.label);
    return out;
}

bool IsDeviceId(const QString& id) {
    return id.isEmpty() || audio::ParseDeviceId(id.toStdString(), nullptr, nullptr);
}

QString DeviceNameOf(const QString& id) {
    std::string name;
    if (audio::ParseDeviceId(id.toStdString(), nullptr, &name)) return Q(name);
    return id;
}

QString DeviceLabelOf(const QString& id) {
    const auto it = Labels().constFind(id);
    return it != Labels().constEnd() ? *it : DeviceNameOf(id);
}

std::string MixerDeviceFor(const QString& id) {
    std::string backend, name;
    if (!audio::ForcedAlsaDevice().empty() || !audio::ParseDeviceId(id.toStdString(), &backend, &name))
        return "default";
    if (backend == "pulse") return "pulse:" + name;
    if (name == "default") return "default";
    // "hw:CARD=PCH,DEV=0" or "plughw:1,0": the card's control device.
    const size_t colon = name.find(':'), comma = name.find(',');
    return "hw:" + name.substr(colon + 1, comma - colon - 1);
}

}  // namespace quorvex::platform
