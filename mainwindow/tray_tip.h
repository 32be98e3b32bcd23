// The tray icon's tip text: title, "／", artist, as the notification-area
// record holds it (64 bytes with the closing NUL, so 63 bytes of UTF-8,
// never cutting a character in two).
#pragma once

#include <QString>

namespace quorvex::mainwindow {

inline constexpr int kTrayTipBytes = 63;

QString TrayTipText(const QString& title, const QString& artist);

}  // namespace quorvex::mainwindow
