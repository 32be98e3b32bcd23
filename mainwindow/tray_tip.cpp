#include "mainwindow/tray_tip.h"

#include "platform/text_codec.h"

namespace quorvex::mainwindow {

QString TrayTipText(const QString& title, const QString& artist) {
    return QString::fromUtf8(
        platform::Utf8Prefix(title + QStringLiteral("／") + artist, kTrayTipBytes));
}

}  // namespace quorvex::mainwindow
