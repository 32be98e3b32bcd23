#include "tags/stream_info.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <unistd.h>

#include "player/number_format.h"

namespace quorvex::tags {

namespace {

// "245sec (04:05) / " as the MPEG line writes a length.
QString LengthText(int64_t sec) {
    QString b =
        FormatNumber(static_cast<double>(sec), QStringLiteral("#,000")) + QStringLiteral("sec (");
    b += FormatNumber(static_cast<double>(sec / 60), QStringLiteral("00")) + ':';
    b += FormatNumber(static_cast<double>(sec % 60), QStringLiteral("00")) + QStringLiteral(") / ");
    return b;
}

}  // namespace

StreamInfo MakeStreamInfo(const MpegInfo& info, const QString& bitRateLabel,
                          const QString& rateLabel, bool readOnly) {
    const int32_t* v = info.value;
    StreamInfo s;
    s.flags = {v[5] == 1, v[6] == 1, v[7] != 0, v[2] == 0, v[3] == 1, readOnly};

    static const char* const kModes[] = {"Stereo", "JointStereo", "DualChannel", "Mono"};
    QString& a = s.line1;
    a = QStringLiteral("Mpeg");
    a += v[0] == 3 ? QStringLiteral("2.5") : QString::number(v[0], 'f', 1);
    a += QStringLiteral(" Layer-") + QString::number(v[1]) + QStringLiteral(" / ");
    a += bitRateLabel == QLatin1String("VBR") ? QStringLiteral("VBR / ")
                                               : bitRateLabel + QStringLiteral("kbit / ");
    bool ok = false;
    double hz = rateLabel.trimmed().toDouble(&ok) * 1000.0;
    if (!ok || !std::isfinite(hz)) hz = 0;
    if (v[9] > 0 && std::fabs(v[9] - hz) <= 50.0) hz = v[9];
    a += FormatNumber(hz, QStringLiteral("#,000")) + QStringLiteral("Hz / ");
    if (v[4] >= 0 && v[4] <= 3) a += QLatin1String(kModes[v[4]]);

    QString& b = s.line2;
    b = LengthText(v[13]);
    b += FormatNumber(v[12], QStringLiteral("#,000")) + QStringLiteral("frames / ");
    b += FormatNumber(static_cast<double>(int64_t{v[11]} / 1024), QStringLiteral("#,000")) +
         QStringLiteral("KB");
    return s;
}

StreamInfo MakeFormatInfo(const AudioFormat& format, bool readOnly) {
    StreamInfo s;
    s.flags[5] = readOnly;
    const QString name =
        QString::fromUtf8(format.name, static_cast<int>(qstrnlen(format.name, sizeof format.name)));
    QString& a = s.line1;
    a = name.isEmpty() ? QStringLiteral("?") : name;
    a += QStringLiteral(" / ");
    if (format.bitRate > 0) a += QString::number(format.bitRate) + QStringLiteral("kbit / ");
    a += FormatNumber(format.sampleRate, QStringLiteral("#,000")) + QStringLiteral("Hz");
    if (format.bitsPerSample > 0)
        a += QStringLiteral(" / ") + QString::number(format.bitsPerSample) + QStringLiteral("bit");
    if (format.channels == 1) a += QStringLiteral(" / Mono");
    if (format.channels == 2) a += QStringLiteral(" / Stereo");
    if (format.channels > 2)
        a += QStringLiteral(" / ") + QString::number(format.channels) + QStringLiteral("ch");
    s.line2 = LengthText(format.lengthSec) +
              FormatNumber(static_cast<double>(int64_t{format.fileSize} / 1024),
                           QStringLiteral("#,000")) +
              QStringLiteral("KB");
    return s;
}

bool FileReadOnly(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return false;
    const QFileDevice::Permissions p = fi.permissions();
    const bool anyWrite =
        p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    return !anyWrite || access(QFile::encodeName(path).constData(), W_OK) != 0;
}

}  // namespace quorvex::tags
