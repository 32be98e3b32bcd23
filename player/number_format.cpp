#include "player/number_format.h"

#include <cmath>

namespace quorvex {

int64_t RoundHalfEven(double value) {
    return static_cast<int64_t>(std::nearbyint(value));  // default mode: ties to even
}

namespace {

QString Digits(int64_t magnitude, int minDigits, bool grouped) {
    QString s = QString::number(magnitude);
    if (s.size() < minDigits) s = QString(minDigits - s.size(), '0') + s;
    if (grouped) {
        for (int i = s.size() - 3; i > 0; i -= 3) s.insert(i, ',');
    }
    return s;
}

}  // namespace

QString FormatNumber(double value, const QString& pattern) {
    if (pattern == QLatin1String("00.0")) {
        const int64_t tenths = RoundHalfEven(value * 10.0);
        const int64_t mag = tenths < 0 ? -tenths : tenths;
        return (tenths < 0 ? "-" : "") + Digits(mag / 10, 2, false) + '.' + QString::number(mag % 10);
    }
    const int64_t n = RoundHalfEven(value);
    const int64_t mag = n < 0 ? -n : n;
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    if (pattern == QLatin1String("00")) return sign + Digits(mag, 2, false);
    if (pattern == QLatin1String("#,000")) return sign + Digits(mag, 3, true);
    return sign + Digits(mag, 1, false);  // "0"
}

QString NumberText(int64_t value) {
    return value < 0 ? QString::number(value) : ' ' + QString::number(value);
}

}  // namespace quorvex
