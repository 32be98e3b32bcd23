#include "player/display_texts.h"

#include <algorithm>

#include "player/number_format.h"
#include "player/player_state.h"

namespace quorvex::player {

QString StatusWord(int16_t state, int16_t pitchMode) {
    switch (state) {
        case kPlaying:
            switch (pitchMode) {
                case kPitchHigh:
                    return QStringLiteral(" PLAY↑");
                case kPitchLow:
                    return QStringLiteral(" PLAY↓");
                case kDoubleSpeed:
                    return QStringLiteral(" PLAY⇒");
                default:
                    return QStringLiteral("PLAY");
            }
        case kPaused:
            return QStringLiteral("PAUSE");
        case kError:
            return QStringLiteral("ERROR");
        case kLoading:
            return QStringLiteral("LOAD");
        case kWaiting:
            return QStringLiteral("WAIT");
        case kConvDecode:
            return QStringLiteral("Decode");
        case kConvEncode:
            return QStringLiteral("Encode");
        default:
            return QStringLiteral("STOP");
    }
}

QString MinutesSeconds(int32_t sec) {
    if (sec < 0) sec = 0;
    return FormatNumber(DivTrunc(sec, 60), QStringLiteral("00")) + ':' +
           FormatNumber(sec % 60, QStringLiteral("00"));
}

QString TimeLabelText(int32_t sec, int32_t lengthSec, int16_t timeMode) {
    if (timeMode == 0) return MinutesSeconds(sec);
    const int64_t rest = int64_t{lengthSec} - sec;
    return '-' + MinutesSeconds(static_cast<int32_t>(std::clamp<int64_t>(rest, 0, INT32_MAX)));
}

QString VersionText(int major, int minor, bool afterError) {
    return QStringLiteral("Quorvex  Ver") + (afterError ? "" : " ") +
           FormatNumber(major, QStringLiteral("0")) + '.' +
           FormatNumber(minor, QStringLiteral("00"));
}

QString PlayModeName(int mode) {
    static const char* const kNames[] = {"SINGLE", "REPEAT", "PROGRAM", "RANDOM"};
    return mode >= 0 && mode <= 3 ? QString::fromLatin1(kNames[mode]) : QString();
}

QString IdleLabelText(int index) {
    static const char* const kIdle[] = {"",    "",     "00:00", "00:00", "---",
                                        "---", "STOP", "-----", "SINGLE"};
    return index >= 0 && index <= 8 ? QString::fromLatin1(kIdle[index]) : QString();
}

QString AddMusicHint() {
    return QString::fromUtf8("Ctrl+O かドロップで曲を追加");
}

QString MissingFileText(const QString& fileName) {
    return QString::fromUtf8("見つかりません: ") + fileName;
}

QString UnplayableFileText(const QString& fileName) {
    return QString::fromUtf8("再生できません: ") + fileName;
}

}  // namespace quorvex::player
