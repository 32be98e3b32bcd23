#include "app/display_platform.h"

namespace quorvex::app {

QByteArray ChooseQtPlatform(const std::function<QByteArray(const char*)>& env) {
    if (!env("QT_QPA_PLATFORM").isEmpty()) return {};
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == "wayland";
    if (wayland && !env("DISPLAY").isEmpty()) return QByteArrayLiteral("xcb");
    return {};
}

void PreferXWayland() {
    const QByteArray platform = ChooseQtPlatform([](const char* name) { return qgetenv(name); });
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace quorvex::app
