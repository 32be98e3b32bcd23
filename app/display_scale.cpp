#include "app/display_scale.h"

#include <xcb/xcb.h>

#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "settings/settings_file.h"

namespace quorvex::app {

namespace {

// What Qt's X platform reads for its ratio: the root window's resource
// database. One round trip to the server.
QByteArray RootResources() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QByteArray text;
    if (!xcb_connection_has_error(c)) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        if (screen != nullptr) {
            const xcb_get_property_cookie_t cookie =
                xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                                 XCB_ATOM_STRING, 0, 1 << 20);
            if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr)) {
                text = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                                  xcb_get_property_value_length(r));
                free(r);
            }
        }
    }
    xcb_disconnect(c);
    return text;
}

bool OnX() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return qEnvironmentVariableIsSet("DISPLAY") &&
           (platform.isEmpty() ? !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                               : platform.startsWith("xcb"));
}

}  // namespace

std::vector<EnvironmentVariable> ScaleVariables(int setting, double screenRatio,
                                                const std::function<bool(const char*)>& isSet) {
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY"}) {
        if (isSet(name)) return {};
    }
    int scale = setting >= 1 && setting <= settings::kMaxScale ? setting : 0;
    if (scale == 0 && screenRatio >= 2 && screenRatio != std::floor(screenRatio))
        scale = static_cast<int>(std::min(std::floor(screenRatio), 1000.0));
    if (scale == 0) return {};
    return {{"QT_FONT_DPI", "96"}, {"QT_SCALE_FACTOR", QByteArray::number(scale)}};
}

double XftDpi(const QByteArray& resources) {
    for (const QByteArray& line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi") continue;
        bool ok = false;
        const double dpi = line.mid(colon + 1).trimmed().toDouble(&ok);
        return ok && dpi > 0 && std::isfinite(dpi) ? dpi : 0;
    }
    return 0;
}

void ApplyScaleSetting() {
    const int setting = settings::ReadScaleSetting(settings::SettingsPath());
    const auto isSet = [](const char* name) { return qEnvironmentVariableIsSet(name); };
    double ratio = 1;
    // Only the automatic setting asks the screen.
    if (setting == 0 && OnX()) {
        const double dpi = XftDpi(RootResources());
        if (dpi > 0) ratio = dpi / 96;
    }
    for (const EnvironmentVariable& v : ScaleVariables(setting, ratio, isSet))
        qputenv(v.name, v.value);
}

}  // namespace quorvex::app
