// Text decoding for everything the program reads from files and tags:
// valid UTF-8 stays UTF-8, anything else is decoded as CP932 (Shift-JIS).
// Byte limits count UTF-8 bytes and never cut a character in two.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvex::platform {

bool IsValidUtf8(const QByteArray& bytes);
// UTF-8 when valid, else CP932 (undecodable bytes become U+FFFD).
QString DecodeText(const QByteArray& bytes);
// The longest prefix of the UTF-8 form of text that fits maxBytes.
QByteArray Utf8Prefix(const QString& text, int maxBytes);
// Cuts UTF-8 bytes to at most maxBytes without splitting a character.
QByteArray CutUtf8(const QByteArray& utf8, int maxBytes);

}  // namespace quorvex::platform
