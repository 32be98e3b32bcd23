#include "platform/app_icon.h"

// The resource lives in this static library: it must be registered by name.
static void InitIconResource() { Q_INIT_RESOURCE(app_icon); }

namespace quorvex::platform {

QIcon ApplicationIcon() {
    InitIconResource();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/quorvex/icon/%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace quorvex::platform
