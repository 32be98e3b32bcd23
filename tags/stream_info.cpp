#include "tags/stream_info.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <unistd.h>

#include "player/number_format.h"

namespace quorvex::tags {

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

    const int64_t sec = v[13];
    QString& b = s.line2;
    b = FormatNumber(static_cast<double>(sec), QStringLiteral("#,000")) + QStringLiteral("sec (");
    b += FormatNumber(static_cast<double>(sec / 60), QStringLiteral("00")) + ':';
    b += FormatNumber(static_cast<double>(sec % 60), QStringLiteral("00")) + QStringLiteral(") / ");
    b += FormatNumber(v[12], QStringLiteral("#,000")) + QStringLiteral("frames / ");
    b += FormatNumber(static_cast<double>(int64_t{v[11]} / 1024), QStringLiteral("#,000")) +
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
