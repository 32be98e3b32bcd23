// The window system the program asks Qt for. Skinned windows need the
// absolute positions Wayland does not grant, so a Wayland session runs the
// program through XWayland (Qt's xcb platform) when the session offers an
// X display; QT_QPA_PLATFORM set by the user always wins.
#pragma once

#include <QByteArray>
#include <functional>

namespace quorvex::app {

// The QT_QPA_PLATFORM value to set, or an empty array to leave Qt's
// choice. env reads an environment variable (empty when unset).
QByteArray ChooseQtPlatform(const std::function<QByteArray(const char*)>& env);

// Sets QT_QPA_PLATFORM from ChooseQtPlatform over the process environment;
// before the application object exists.
void PreferXWayland();

}  // namespace quorvex::app
