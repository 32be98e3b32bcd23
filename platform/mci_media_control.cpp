#include "platform/mci_media_control.h"

#include <QByteArray>
#include <QFile>

#include "mci.h"
#include "platform/log.h"

namespace quorvex::platform {

namespace {

// A refused open or play is a failure worth a warning; other commands fail
// in normal use too (a close of a device never opened, a disc query
// without a drive).
void LogResult(const QByteArray& command, int32_t result) {
    if (result == MCI_OK) return;
    const QByteArray verb = command.trimmed().split(' ').value(0).toLower();
    if (verb == "open" || verb == "play") {
        qCWarning(lcPlatform, "mci: \"%s\" failed: error %d", command.constData(), result);
    } else {
        qCDebug(lcPlatform, "mci: \"%s\": error %d", command.constData(), result);
    }
}

}  // namespace

int32_t MciMediaControl::sendString(const QString& command, QString* reply, int32_t replySize) {
    const QByteArray text = command.toUtf8();
    if (!reply || replySize <= 0) {
        const int32_t result = mciSendString(text.constData(), nullptr, 0);
        LogResult(text, result);
        return result;
    }
    QByteArray buffer(replySize, '\0');
    const int32_t result = mciSendString(text.constData(), buffer.data(), replySize);
    LogResult(text, result);
    *reply = QString::fromUtf8(buffer.constData());  // up to the first NUL
    return result;
}

int32_t MciMediaControl::openFile(const QString& path, bool sequencer) {
    return mciOpenFile(QFile::encodeName(path).constData(), sequencer ? 1 : 0, "MediaFile");
}

int32_t MciMediaControl::setOutputDevice(const QString& id) {
    return mciSetOutputDevice(id.toUtf8().constData());
}

int32_t MciMediaControl::outputFallbacks() { return mciGetOutputFallbacks(); }

}  // namespace quorvex::platform
