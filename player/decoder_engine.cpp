#include "player/decoder_engine.h"

#include <cstring>
#include <optional>

#include "platform/cue_sheet.h"
#include "platform/text_codec.h"

#include "player/number_format.h"
#include "player/player_state.h"
#include "player/record_fields.h"
#include "player/text_functions.h"

namespace quorvex::player {

namespace {

// A cue sheet's track: its span of the audio file, and its texts in the
// record in place of the file's tag.
struct CueSpan {
    bool isTrack = false;
    std::optional<platform::CueTrack> track;
};

CueSpan CueSpanOf(const QString& path) {
    CueSpan c;
    c.isTrack = platform::SplitCueTrackPath(path, nullptr, nullptr);
    if (c.isTrack) c.track = platform::ResolveCueTrack(path);
    return c;
}

void PutText(char* field, std::size_t width, const QString& text) {
    if (text.isEmpty()) return;  // the file's tag stays
    const QByteArray bytes = platform::Utf8Prefix(text, static_cast<int>(width) - 1);
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void PutCueTexts(InputInfo* info, const platform::CueTrack& t) {
    PutText(info->title, sizeof info->title, t.title);
    PutText(info->artist, sizeof info->artist, t.performer);
}

}  // namespace

void DecoderEngine::PassReplayGain() {
    if (!replayGain_) return;
    const ReplayGainSetting s = replayGain_();
    decoder_.setReplayGainMode(s.mode, s.preamp, s.fallback);
}

bool DecoderEngine::Open(const QString& file) {
    PassReplayGain();
    info_ = InputInfo{};
    const CueSpan c = CueSpanOf(file);
    if (!c.isTrack) return decoder_.open(file, &info_) != 0;
    if (!c.track || decoder_.openSpan(c.track->file, c.track->start, c.track->end, &info_) == 0)
        return false;
    PutCueTexts(&info_, *c.track);
    return true;
}

bool DecoderEngine::Queue(const QString& path) {
    queuedInfo_ = InputInfo{};
    if (path.isEmpty()) {
        decoder_.queueNext(QString(), nullptr);
        return false;
    }
    PassReplayGain();
    const CueSpan c = CueSpanOf(path);
    if (!c.isTrack) return decoder_.queueNext(path, &queuedInfo_) != 0;
    if (!c.track) {
        decoder_.queueNext(QString(), nullptr);
        return false;
    }
    if (decoder_.queueNextSpan(c.track->file, c.track->start, c.track->end, &queuedInfo_) == 0)
        return false;
    PutCueTexts(&queuedInfo_, *c.track);
    return true;
}

TrackFacts DecoderEngine::Describe(const QString& file) {
    TrackFacts facts;
    facts.lengthSec = info_.totalSec;
    const QString title = CutAtNul(ReadField(info_.title, sizeof info_.title));
    const QString artist = CutAtNul(ReadField(info_.artist, sizeof info_.artist));
    const bool pcm = title == QLatin1String("WAVE_FORMAT_PCM");
    facts.title = pcm               ? QStringLiteral("WAVE PCM")
                  : title.isEmpty() ? QStringLiteral("no title")
                                    : title;
    facts.artist = pcm || artist.isEmpty() ? FileNameOf(file) : artist;
    facts.bitRateText =
        info_.bitRate == 0 ? QStringLiteral("VBR") : QString::number(info_.bitRate);
    if (info_.sampleRate != 0) {
        double rate = info_.sampleRate;
        if (code_ != kTypeWavePcm && code_ != kTypeCoded) {  // MPEG: the quality's down-sampling
            static const int kFactor[] = {1, 2, 4};
            const int q = quality_ ? quality_() : 0;
            rate *= kFactor[q >= 0 && q <= 2 ? q : 0];
        }
        facts.rateText = FormatNumber(rate / 1000.0, QStringLiteral("00.0"));
    }
    return facts;
}

TrackEngine::Started DecoderEngine::Play() {
    if (decoder_.play() != 0) return Started::Playing;
    return decoder_.getLastErrorNo() == VBMP3_ERR_DEVICE_BUSY ? Started::Busy : Started::Failed;
}

TrackEngine::Progress DecoderEngine::Poll(int32_t* sec) {
    if (decoder_.getState(sec) != 0) return Progress::Playing;
    // A device lost while playing is an error, not the end of the track.
    return decoder_.getLastErrorNo() == VBMP3_ERR_DEVICE ? Progress::Failed : Progress::Ended;
}

}  // namespace quorvex::player
