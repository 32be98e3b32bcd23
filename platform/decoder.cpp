#include "platform/decoder.h"

namespace quorvex::platform {

QByteArray ReadPicture(Decoder& decoder, const QString& path, QString* mime) {
    char type[64] = {};
    const int32_t size = decoder.getPicture(path, nullptr, 0, type, sizeof type);
    if (size <= 0 || size > VBMP3_MAX_PICTURE) return {};
    QByteArray bytes(size, Qt::Uninitialized);
    // The file may have changed in between: only a read of the same size counts.
    if (decoder.getPicture(path, bytes.data(), size, nullptr, 0) != size) return {};
    if (mime) *mime = QString::fromUtf8(type);
    return bytes;
}

}  // namespace quorvex::platform
