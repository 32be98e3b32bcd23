#include "app/display_scale.h"

#include <QtGlobal>

#include "settings/settings_file.h"

namespace quorvex::app {

std::vector<EnvironmentVariable> ScaleVariables(int scale,
                                                const std::function<bool(const char*)>& isSet) {
    if (scale < 1 || scale > settings::kMaxScale) return {};
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"}) {
        if (isSet(name)) return {};
    }
    return {{"QT_FONT_DPI", "96"}, {"QT_SCALE_FACTOR", QByteArray::number(scale)}};
}

void ApplyScaleSetting() {
    const int scale = settings::ReadScaleSetting(settings::SettingsPath());
    const auto isSet = [](const char* name) { return qEnvironmentVariableIsSet(name); };
    for (const EnvironmentVariable& v : ScaleVariables(scale, isSet)) qputenv(v.name, v.value);
}

}  // namespace quorvex::app
