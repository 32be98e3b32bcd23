#include "settings/split_number_list.h"

#include <limits>

#include "player/number_format.h"

namespace quorvex {

namespace {

// A field as a number: blanks anywhere are ignored, optional sign, digits
// with an optional decimal part; reading stops at the first other character.
double ReadLenientNumber(const QString& field) {
    QString s;
    for (QChar c : field) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    }
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double value = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        value = value * 10 + (s[i++].unicode() - '0');
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i, scale /= 10) {
            value += (s[i].unicode() - '0') * scale;
        }
    }
    return negative ? -value : value;
}

int32_t ToInt32(double value) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (!(value >= lo)) return std::numeric_limits<int32_t>::min();
    if (value > hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(RoundHalfEven(value));
}

}  // namespace

int SplitNumberList(const QString& text, NumberList& values) {
    int n = 0;
    QString rest = text;
    bool more = !rest.isEmpty();
    while (more) {
        const int comma = rest.indexOf(',');
        QString field;
        if (comma < 0) {
            field = rest;
            more = false;
        } else {
            field = rest.left(comma);
            rest = rest.mid(comma + 1);
            more = !rest.isEmpty();
        }
        ++n;
        if (n <= 12) values[static_cast<size_t>(n)] = ToInt32(ReadLenientNumber(field));
    }
    return n;
}

}  // namespace quorvex
