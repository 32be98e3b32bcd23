#include "player/decoder_engine.h"

#include "player/number_format.h"
#include "player/player_state.h"
#include "player/record_fields.h"
#include "player/text_functions.h"

namespace quorvex::player {

void DecoderEngine::PassReplayGain() {
    if (!replayGain_) return;
    const ReplayGainSetting s = replayGain_();
    decoder_.setReplayGainMode(s.mode, s.preamp, s.fallback);
}

bool DecoderEngine::Open(const QString& file) {
    PassReplayGain();
    info_ = InputInfo{};
    return decoder_.open(file, &info_) != 0;
}

bool DecoderEngine::Queue(const QString& path) {
    queuedInfo_ = InputInfo{};
    if (path.isEmpty()) {
        decoder_.queueNext(QString(), nullptr);
        return false;
    }
    PassReplayGain();
    return decoder_.queueNext(path, &queuedInfo_) != 0;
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
