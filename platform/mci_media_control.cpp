#include "platform/mci_media_control.h"

#include <QByteArray>
#include <QFile>

#include "mci.h"

namespace quorvex::platform {

int32_t MciMediaControl::sendString(const QString& command, QString* reply, int32_t replySize) {
    const QByteArray text = command.toUtf8();
    if (!reply || replySize <= 0) return mciSendString(text.constData(), nullptr, 0);
    QByteArray buffer(replySize, '\0');
    const int32_t result = mciSendString(text.constData(), buffer.data(), replySize);
    *reply = QString::fromUtf8(buffer.constData());  // up to the first NUL
    return result;
}

int32_t MciMediaControl::openFile(const QString& path, bool sequencer) {
    return mciOpenFile(QFile::encodeName(path).constData(), sequencer ? 1 : 0, "MediaFile");
}

}  // namespace quorvex::platform
