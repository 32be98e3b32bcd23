#include "player/media_engine.h"

#include "player/number_format.h"
#include "player/text_functions.h"

namespace quorvex::player {

namespace {
constexpr int32_t kReplySize = 255;
constexpr int32_t kLengthReplySize = 16;
}  // namespace

int64_t ReplyNumber(const QString& reply) {
    QString s = reply;
    s.remove(' ');
    int i = 0;
    QString number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit() && s[i].unicode() < 128) {
            number += s[i];
        } else if (s[i] == '.' && !dot) {
            dot = true;
            number += s[i];
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok) return 0;
    // Replies come from outside: keep absurd numbers within 32 bits.
    constexpr double kLimit = 2147483647.0;
    return RoundHalfEven(value > kLimit ? kLimit : value < -kLimit ? -kLimit : value);
}

int32_t MediaEngine::Number(const QString& command, int32_t replySize) {
    QString reply;
    mci_.sendString(command, &reply, replySize);
    state_.MciReply = CutAtNul(reply);
    return static_cast<int32_t>(ReplyNumber(state_.MciReply));
}

int32_t MediaEngine::PlayFrom(int64_t ms) {
    return mci_.sendString(QStringLiteral("play MediaFile from ") + NumberText(ms));
}

bool MediaEngine::Open(const QString& file) {
    // The path goes as data: no character of it is read as a command word.
    return mci_.openFile(file, kind_ == Kind::Sequencer) <= 0;
}

TrackFacts MediaEngine::Describe(const QString& file) {
    mci_.sendString(QStringLiteral("set MediaFile time format ms"));
    TrackFacts facts;
    facts.artist = FileNameOf(file);
    if (kind_ == Kind::CdTrack) {
        const QString nn = file.mid(file.size() - 6, 2);
        state_.CdTrackStart = static_cast<int32_t>(
            DivTrunc(Number(QStringLiteral("status MediaFile position track ") + nn, kReplySize),
                     1000));
        facts.lengthSec = static_cast<int32_t>(DivTrunc(
            Number(QStringLiteral("status MediaFile length track ") + NumberText(ReplyNumber(nn)),
                   kLengthReplySize),
            1000));
        facts.title = QStringLiteral("Compact Disk");
        return facts;
    }
    facts.lengthSec = static_cast<int32_t>(
        DivTrunc(Number(QStringLiteral("status MediaFile length"), kLengthReplySize), 1000));
    facts.title = QStringLiteral("no title");
    if (kind_ == Kind::Sequencer) {
        QString title, second;
        if (midiInfo_) midiInfo_(file, &title, &second);
        if (!title.isEmpty()) facts.title = title;
        if (!second.isEmpty()) facts.artist = second;
    }
    return facts;
}

TrackEngine::Started MediaEngine::Play() {
    if (kind_ == Kind::CdTrack) {
        return PlayFrom(int64_t{state_.CdTrackStart} * 1000) > 0 ? Started::Failed
                                                                 : Started::Playing;
    }
    const int32_t r = mci_.sendString(QStringLiteral("play MediaFile from 0"));
    if (r <= 0) return Started::Playing;
    return r == platform::kMciDeviceBusy ? Started::Busy : Started::Failed;
}

void MediaEngine::Stop() { mci_.sendString(QStringLiteral("stop MediaFile")); }
void MediaEngine::Pause() { mci_.sendString(QStringLiteral("pause MediaFile")); }
void MediaEngine::Resume() { mci_.sendString(QStringLiteral("play MediaFile")); }

void MediaEngine::Seek(int32_t sec) {
    const int64_t start = kind_ == Kind::CdTrack ? state_.CdTrackStart : 0;
    PlayFrom((start + sec) * 1000);
}

TrackEngine::Progress MediaEngine::Poll(int32_t* sec) {
    QString reply;
    const int32_t r = mci_.sendString(QStringLiteral("status MediaFile mode"), &reply, kReplySize);
    state_.MciReply = CutAtNul(reply);
    if (r > 0) return Progress::Failed;
    // The device was lost while playing (the sound server went away).
    if (state_.MciReply.toLower() == QLatin1String("not ready")) return Progress::Failed;
    if (kind_ != Kind::CdTrack && state_.MciReply.toLower() == QLatin1String("stopped")) {
        return Progress::Ended;
    }
    *sec = static_cast<int32_t>(
        DivTrunc(Number(QStringLiteral("status MediaFile position"), kReplySize), 1000));
    if (kind_ != Kind::CdTrack) return Progress::Playing;
    *sec -= state_.CdTrackStart;
    if (*sec < state_.TrackLenSec) return Progress::Playing;
    Stop();
    return Progress::AtLength;
}

}  // namespace quorvex::player
