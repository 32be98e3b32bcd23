// The profile (ini) functions on a hostile file. Input: a first line
// "section<TAB>key<TAB>value", then the file. The key is read as a number
// and as a string, written, and read again.
#include <QByteArray>
#include <QList>
#include <QString>

#include "fuzz_support.h"
#include "platform/profile.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    const qsizetype eol = input.indexOf('\n');
    const QByteArray head = eol < 0 ? input : input.left(eol);
    const QByteArray body = eol < 0 ? QByteArray() : input.mid(eol + 1);
    const QList<QByteArray> parts = head.split('\t');
    const QString section = QString::fromUtf8(parts.value(0));
    const QString key = QString::fromUtf8(parts.value(1));
    const QString value = QString::fromUtf8(parts.value(2));

    const std::string path = fuzz::WriteInput("Quorvex.ini", body.constData(),
                                              static_cast<size_t>(body.size()));
    const QString file = QString::fromStdString(path);
    platform::IniReadInt(file, section, key, 7);
    platform::IniReadString(file, section, key, "def");
    // Keys the program itself reads, whatever the first line names.
    platform::IniReadInt(file, "Main", "Ver", 0);
    platform::IniReadString(file, "Option", "SkinName", "");
    if (platform::IniWriteString(file, section, key, value)) {
        platform::IniReadString(file, section, key, "def");
        platform::IniReadInt(file, "Main", "Ver", 0);
    }
    return 0;
}
