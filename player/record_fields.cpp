#include "player/record_fields.h"

#include <cstring>

#include "platform/text_codec.h"

namespace quorvex {

void WriteField(char* field, std::size_t width, const QString& text) {
    const QByteArray bytes = platform::Utf8Prefix(text, static_cast<int>(width));
    std::memset(field, ' ', width);
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ReadField(const char* field, std::size_t width) {
    const void* nul = std::memchr(field, 0, width);
    const std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
    QByteArray bytes(field, static_cast<int>(len));
    // A UTF-8 text cut inside its last character still reads as UTF-8.
    if (!platform::IsValidUtf8(bytes)) {
        const QByteArray whole = platform::CutUtf8(bytes, bytes.size() - 1);
        if (bytes.size() - whole.size() <= 3 && platform::IsValidUtf8(whole)) bytes = whole;
    }
    return platform::DecodeText(bytes);
}

}  // namespace quorvex
