#include "player/player.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>

#include "platform/cue_sheet.h"
#include "player/display_texts.h"
#include "player/log.h"
#include "player/number_format.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "player/version.h"
#include "player/view_modes.h"

namespace quorvex::player {

namespace {
const QString kStopMedia = QStringLiteral("stop MediaFile");
const QString kCloseMedia = QStringLiteral("close MediaFile");
}  // namespace

bool MatchesMediaFilter(const QString& filter, const QString& path) {
    if (filter.contains(path.right(4), Qt::CaseInsensitive)) return true;
    const qsizetype dot = path.lastIndexOf(QChar('.'));
    if (dot < 0 || path.indexOf(QChar('/'), dot) >= 0) return false;
    const QString entry = QStringLiteral("*") + path.mid(dot);
    const auto entries = filter.split(QChar(';'));
    return std::any_of(entries.begin(), entries.end(), [&](const QString& e) {
        return e.compare(entry, Qt::CaseInsensitive) == 0;
    });
}

Player::Player(platform::Decoder& decoder, platform::MediaControl& mci, MainView& view,
               settings::Options& options, QObject* parent)
    : Transport(parent),
      decoder_(decoder),
      mci_(mci),
      view_(&view),
      options_(options),
      decoderEngine_(
          decoder, [this] { return options_.FormOpt.hukaOption.selected(); },
          [this] { return replayGainSetting(); }),
      midiEngine_(MediaEngine::Kind::Sequencer, mci, state_,
                  [this](const QString& path, QString* title, QString* second) {
                      if (hooks_.player.ReadMidiInfo) hooks_.player.ReadMidiInfo(path, title, second);
                  }),
      cdEngine_(MediaEngine::Kind::CdTrack, mci, state_),
      mediaEngine_(MediaEngine::Kind::Other, mci, state_) {
    shared_.MediaFilter = QString::fromUtf8(kMediaFilter);
    connect(&timers_.Timer1, &QTimer::timeout, this, [this] { PlaybackMonitorTick(); });
    connect(&timers_.Timer2, &QTimer::timeout, this, [this] { hooks_.ticks.Visualization(); });
    connect(&timers_.Timer3, &QTimer::timeout, this, [this] { hooks_.ticks.TitleAnimation(); });
    connect(&timers_.Timer6, &QTimer::timeout, this, [this] { hooks_.ticks.Lyrics(); });
    connect(&timers_.Timer7, &QTimer::timeout, this, [this] { hooks_.ticks.EncodeProgress(); });
    connect(&timers_.Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    endWatch_.setInterval(40);
    connect(&endWatch_, &QTimer::timeout, this, [this] { EndWatchTick(); });
    resettle_.setSingleShot(true);
    resettle_.setInterval(0);
    connect(&resettle_, &QTimer::timeout, this, [this] { SettleNextTrack(); });
    connect(&timers_.Timer5, &QTimer::timeout, this, [this] { Timer5_Timer(); });
}

TrackEngine* Player::engine() {
    const int16_t code = state_.FileTypeEngine();
    if (IsDecoderFile(code)) {
        decoderEngine_.SetTypeCode(code);
        return &decoderEngine_;
    }
    switch (code) {
        case kTypeMidi:
            return &midiEngine_;
        case kTypeCdAudio:
            return &cdEngine_;
        case kTypeWma:
        case kTypeWaveMci:
            return &mediaEngine_;
        default:
            return nullptr;
    }
}

void Player::ShowStatus(int16_t state) {
    if (state == 0) state = state_.PlayState;
    view_->setMainLabel(6, StatusWord(state, state_.PitchMode));
    emit statusShown();
}

void Player::ShowTime(int32_t sec) {
    if (state_.PlayState != kConvEncode) {
        view_->setMainLabel(2, TimeLabelText(sec, state_.TrackLenSec, shared_.TimeMode));
    }
    view_->drawSeekBar(sec, state_.TrackLenSec);
    emit positionShown(sec);
}

void Player::ClearDisplay() {
    timers_.Timer1.stop();
    timers_.Timer2.stop();
    timers_.Timer3.stop();
    timers_.Timer5.stop();
    timers_.Timer6.stop();
    view_->setMainLabelItalic(0, false);
    view_->setMainLabelItalic(1, false);
    view_->clearVisualization();
    for (int i : {0, 1, 3, 4, 5, 7}) view_->setMainLabel(i, IdleLabelText(i));
    ShowTime(0);
    emit displayCleared();
    emit displayReset();
}

QString Player::VersionText(bool afterError) {
    return player::VersionText(kVersionMajor, kVersionMinor, afterError);
}

void Player::ShowVersionText(bool afterError) { view_->setMainLabel(0, VersionText(afterError)); }

void Player::ShowAddMusicHint() {
    if (!state_.CurrentFile.isEmpty()) return;
    const int rows =
        hooks_.player.ListRowCount ? hooks_.player.ListRowCount(state_.CurrentListNo) : 0;
    if (rows == 0) view_->setMainLabel(1, AddMusicHint());
}

void Player::SetPlayMode(int16_t mode) {
    state_.PlayMode = mode;
    const QString name = PlayModeName(mode);
    if (!name.isEmpty()) view_->setMainLabel(8, name);
    emit playModeChanged();
    SettleNextTrack();
}

void Player::SwapTitleLines() {
    const QString first = view_->mainLabel(0);
    view_->setMainLabel(0, view_->mainLabel(1));
    view_->setMainLabel(1, first);
    shared_.TitleMode = shared_.TitleMode == 0 ? 1 : 0;
}

void Player::FlipTimeMode() {
    shared_.TimeMode = shared_.TimeMode == 0 ? 1 : 0;
    ShowTime(state_.PlayPosSec);
}

QString Player::titleSlot() const { return view_->mainLabel(shared_.TitleMode == 1 ? 1 : 0); }
QString Player::artistSlot() const { return view_->mainLabel(shared_.TitleMode == 1 ? 0 : 1); }
void Player::setTitleSlot(const QString& text) {
    view_->setMainLabel(shared_.TitleMode == 1 ? 1 : 0, text);
}
void Player::setArtistSlot(const QString& text) {
    view_->setMainLabel(shared_.TitleMode == 1 ? 0 : 1, text);
}

void Player::showLengthLabel() { view_->setMainLabel(3, MinutesSeconds(state_.TrackLenSec)); }

void Player::letEventsRun() {
    if (hooks_.player.LetEventsRun) {
        hooks_.player.LetEventsRun();
    } else {
        QCoreApplication::processEvents();
    }
}

bool Player::letEventsRunDuringLoad(uint64_t load) {
    letEventsRun();
    return load == loadCount_;
}

namespace {

// DetectFileType's type code of a file. A cue sheet's track has its audio
// file's type.
int TypeCodeOf(platform::Decoder& decoder, const QString& path) {
    QString file = path;
    if (platform::SplitCueTrackPath(path, nullptr, nullptr)) {
        const std::optional<platform::CueTrack> t = platform::ResolveCueTrack(path);
        if (!t) return kTypeNone;
        file = t->file;
    }
    const QString ext = file.right(4).toLower();
    int code = kTypeNone;
    if (ext == QLatin1String(".rmi") || ext == QLatin1String(".mid")) {
        code = kTypeMidi;
    } else if (ext == QLatin1String(".cda")) {
        code = kTypeCdAudio;
    } else if (ext == QLatin1String(".wma")) {
        code = kTypeWma;
    } else {
        const int32_t r = decoder.getFileType(file);
        if (r < 0) {
            code = ext == QLatin1String(".wav") ? kTypeWaveMci : kTypeNone;
        } else if (r & VBMP3_FT_CODED) {
            // The tag digit: the format's own tag, shown in the tag editor's ID3 view.
            code = kTypeCoded + ((r & VBMP3_FT_TAG) ? 100 : 0) + ((r & VBMP3_FT_LYRICS3) ? 1000 : 0);
        } else {
            code = (r & VBMP3_FT_RMP)         ? kTypeRmp
                   : (r & VBMP3_FT_PCM)       ? kTypeWavePcm
                   : (r & VBMP3_FT_WAVE_MPEG) ? kTypeWaveMpeg
                                              : kTypeMp3;
            if (r & VBMP3_FT_ID3V2) {
                code += 100;
            } else if (r & VBMP3_FT_ID3V1) {
                code += 200;
            }
            if (r & VBMP3_FT_LYRICS3) code += 1000;
        }
    }
    return code;
}

}  // namespace

bool Player::IsDecoderPath(const QString& path) {
    return IsDecoderFile(TypeCodeOf(decoder_, path) % 100);
}

void Player::DetectFileType() {
    const QString& file = state_.CurrentFile;
    const int code = TypeCodeOf(decoder_, file);
    state_.FileType = static_cast<int16_t>(code);
    switch (code % 100) {
        case kTypeWavePcm:
        case kTypeWaveMpeg:
        case kTypeWaveMci:
            state_.FileTypeName = QStringLiteral("WAV");
            break;
        case kTypeMp3:
            state_.FileTypeName = QStringLiteral("MP3");
            break;
        case kTypeRmp:
            state_.FileTypeName = QStringLiteral("RMP");
            break;
        case kTypeMidi:
            state_.FileTypeName = QStringLiteral("MIDI");
            break;
        case kTypeCdAudio:
            state_.FileTypeName = QStringLiteral("CD-DA");
            break;
        case kTypeWma:
            state_.FileTypeName = QStringLiteral("WMA");
            break;
        case kTypeCoded: {
            const std::optional<platform::CueTrack> t = platform::ResolveCueTrack(file);
            state_.FileTypeName = QFileInfo(t ? t->file : file).suffix().toUpper();
            break;
        }
        default:
            state_.FileTypeName.clear();
            break;
    }
    view_->setMainLabel(7, state_.FileTypeName);
}

bool Player::fileExists(const QString& path) const {
    if (path.isEmpty()) return false;
    if (path.right(4).compare(QLatin1String(".cda"), Qt::CaseInsensitive) == 0) {
        if (hooks_.player.CdTrackExists) return hooks_.player.CdTrackExists(path);
        const QString device = FolderOf(path);  // "/dev/sr0/" or "/music/disc.cue/"
        return device.size() > 1 && QFileInfo::exists(device.chopped(1));
    }
    if (platform::SplitCueTrackPath(path, nullptr, nullptr)) {
        const std::optional<platform::CueTrack> t = platform::ResolveCueTrack(path);
        return t && QFileInfo(t->file).isFile();
    }
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void Player::LoadTrack() {
    // Events run below may start another load (a drop, a list row): the
    // newest load wins and this one ends where it finds it superseded.
    const uint64_t load = ++loadCount_;
    queuedPath_.clear();  // closing drops it
    // Whatever was open is closed and the panel shows no track.
    decoder_.clearLyrics();
    decoder_.close();
    mci_.sendString(kStopMedia);
    mci_.sendString(kCloseMedia);
    ClearDisplay();
    // A missing file is a playback error.
    if (!fileExists(state_.CurrentFile)) {
        HandlePlaybackError();
        return;
    }
    // LOAD shows while the engine opens the file.
    state_.PlayState = kLoading;
    ShowStatus(0);
    state_.LyricsPresent = 0;
    DetectFileType();
    // The engine opens the file; its facts fill the length, the title
    // slots and the stream labels. A type no engine takes is left empty.
    const QString file = state_.CurrentFile;
    // A file named as a sound file that no engine takes (damaged, or not
    // what its name says) cannot be played; other files load as nothing.
    if (engine() == nullptr && MatchesMediaFilter(QString::fromLatin1(kMediaFilter), file)) {
        HandlePlaybackError();
        return;
    }
    if (TrackEngine* e = engine()) {
        if (!e->IsDecoder()) emit lyricsNotUsed();
        if (!e->Open(file)) {
            HandlePlaybackError();
            return;
        }
        if (!letEventsRunDuringLoad(load)) return;
        const TrackFacts facts = e->Describe(file);
        state_.TrackLenSec = facts.lengthSec;
        setTitleSlot(facts.title);
        setArtistSlot(facts.artist);
        showLengthLabel();
        ShowTime(0);
        if (!facts.bitRateText.isEmpty()) view_->setMainLabel(4, facts.bitRateText);
        if (!facts.rateText.isEmpty()) view_->setMainLabel(5, facts.rateText);
        if (e->IsDecoder() && options_.FormOpt.Check8.ticked()) {
            emit lyricsWanted();
            if (state_.LyricsPresent != 0) emit lyricsFound();
            emit lyricsLayoutWanted();
        }
        emit tagInfoChanged();
    }
    // Loaded (or, for a type no engine takes, left empty): stopped.
    state_.PlayState = kStopped;
    ShowStatus(0);
}

void Player::startPlaybackTimers(bool decoderFile) {
    state_.PlayState = kPlaying;
    ShowStatus(0);
    timers_.Timer1.start();
    WatchTheEndWhenNear();
    if (options_.FormOpt.Check1.ticked()) {
        timers_.Timer3.start();
    } else {
        timers_.Timer3.stop();
    }
    if (!decoderFile) return;
    if (view_->isVisualizationVisible() && shared_.AnalyzerFlags >= 10) {
        timers_.Timer2.start();
    } else {
        timers_.Timer2.stop();
    }
    if (options_.FormOpt.Check8.ticked() && state_.LyricsPresent == 1) timers_.Timer6.start();
    emit trackTitleChanged(titleSlot(), artistSlot());
    emit trackChanged();
}

void Player::PlayTrack() {
    decoder_.stop();
    mci_.sendString(kStopMedia);
    if (state_.CurrentFile.isEmpty() && state_.PlayState == kStopped) ShowAddMusicHint();
    if (state_.CurrentFile.isEmpty() || state_.PlayState == kError) return;
    ShowTime(0);
    TrackEngine* e = engine();
    if (e == nullptr) return;
    switch (e->Play()) {
        case TrackEngine::Started::Playing:
            joinsHeard_ = 0;
            queuedPath_.clear();  // playing drops it
            startPlaybackTimers(e->IsDecoder());
            SettleNextTrack();
            break;
        case TrackEngine::Started::Busy:
            state_.PlayState = kWaiting;
            ShowStatus(0);
            timers_.Timer5.start();
            break;
        case TrackEngine::Started::Failed:
            HandlePlaybackError();
            break;
    }
}

void Player::Timer5_Timer() {
    timers_.Timer5.stop();
    PlayTrack();
}

void Player::StopTrack() {
    ShowTime(0);
    state_.PlayState = kStopped;
    ShowStatus(0);
    if (TrackEngine* e = engine()) e->Stop();
    queuedPath_.clear();  // stopping drops it
    view_->setMainLabelItalic(0, false);
    view_->setMainLabelItalic(1, false);
    timers_.Timer1.stop();
    timers_.Timer3.stop();
    timers_.Timer5.stop();
    timers_.Timer6.stop();
    timers_.Timer4.start();
    emit displayCleared();
}

void Player::Timer4_Timer() {
    timers_.Timer4.stop();
    if (state_.PlayState == kStopped) timers_.Timer2.stop();
}

void Player::TogglePause() {
    TrackEngine* e = engine();
    if (state_.PlayState == kPlaying) {
        state_.PlayState = kPaused;
        ShowStatus(0);
        if (e) e->Pause();
    } else if (state_.PlayState == kPaused) {
        state_.PlayState = kPlaying;
        ShowStatus(0);
        if (e) e->Resume();
    }
}

ReplayGainSetting Player::replayGainSetting() const {
    const auto& fo = options_.FormOpt;
    return {fo.GainOption.selected(), 10 * fo.GainPreamp.value(), 10 * fo.GainFallback.value()};
}

void Player::ApplyReplayGain() {
    const ReplayGainSetting s = replayGainSetting();
    decoder_.setReplayGainMode(s.mode, s.preamp, s.fallback);
    // Heard at once on the playing decoder file.
    if (IsDecoderFile(state_.FileTypeEngine()) &&
        (state_.PlayState == kPlaying || state_.PlayState == kPaused))
        decoder_.reload();
}

void Player::ToggleHighPitch() { togglePitch(kPitchHigh, options_.FormOpt.HScroll2.value()); }

void Player::ToggleLowPitch() { togglePitch(kPitchLow, options_.FormOpt.HScroll3.value()); }

// High and low pitch: the same mode again returns to normal; from double
// speed the step pitch is reset first.
void Player::togglePitch(int16_t mode, int32_t percent) {
    if (!IsDecoderFile(state_.FileTypeEngine())) return;
    if (state_.PitchMode == mode) {
        state_.PitchMode = kPitchNormal;
        ShowStatus(0);
        UndoPitchMode(mode);
        return;
    }
    if (state_.PitchMode == kDoubleSpeed) decoder_.setStepPitch(1, 5);
    state_.PitchMode = mode;
    ShowStatus(0);
    decoder_.setPitch(percent);
}

void Player::ToggleDoubleSpeed() {
    if (!IsDecoderFile(state_.FileTypeEngine())) return;
    if (state_.PitchMode == kDoubleSpeed) {
        state_.PitchMode = kPitchNormal;
        ShowStatus(0);
        UndoPitchMode(kDoubleSpeed);
        return;
    }
    UndoPitchMode(state_.PitchMode);
    state_.PitchMode = kDoubleSpeed;
    ShowStatus(0);
    decoder_.setStepPitch(options_.FormOpt.HScroll8.value(), 5);
}

void Player::UndoPitchMode(int16_t mode) {
    UndoPitchModeCalls(
        mode, [this](int32_t percent) { decoder_.setPitch(percent); },
        [this](int32_t step, int32_t base) { decoder_.setStepPitch(step, base); });
}

void UndoPitchModeCalls(int16_t mode, const std::function<void(int32_t percent)>& setPitch,
                        const std::function<void(int32_t step, int32_t base)>& setStepPitch) {
    if (mode == kDoubleSpeed) {
        setStepPitch(1, 5);
    } else if (mode == kPitchHigh || mode == kPitchLow) {
        setPitch(100);
    }
}

void Player::SeekToPosition(double x, double width) {
    if (state_.PlayState != kPlaying && state_.PlayState != kPaused) return;
    if (!(width > 0)) return;
    if (x < 0) x = 0;
    if (x > width) x = width;
    state_.PlayPosSec = static_cast<int32_t>(RoundHalfEven(x / width * state_.TrackLenSec));
    ShowTime(state_.PlayPosSec);
    if (TrackEngine* e = engine()) e->Seek(state_.PlayPosSec);
    WatchTheEndWhenNear();
    queuedPath_.clear();  // a seek drops it: queued again
    emit seeked();
    SettleNextTrack();
}

void Player::DropFiles(const QStringList& paths, DropTarget target) {
    if (paths.isEmpty()) return;
    const QString& first = paths.front();
    if (first.isEmpty() || !MatchesMediaFilter(shared_.MediaFilter, first)) return;
    state_.CurrentFile = first;
    state_.TrackFromList = target == DropTarget::WindowBody && state_.PlayMode == kRepeat ? 1 : 0;
    LoadTrack();
    PlayTrack();
}

void Player::DropFile(const QString& path, bool playOnce) {
    DropFiles({path}, playOnce ? DropTarget::Button : DropTarget::WindowBody);
}

void Player::NextTrack() {
    if (hooks_.player.NextTrack) hooks_.player.NextTrack();
}

void Player::PreviousTrack() {
    if (hooks_.player.PreviousTrack) hooks_.player.PreviousTrack();
}

void Player::HandlePlaybackError() {
    const QString failed = state_.CurrentFile;
    qCWarning(lcPlayer, "cannot play %s", qPrintable(failed));
    state_.PlayState = kError;
    ShowStatus(0);
    if (options_.FormOpt.Check6.ticked()) RemoveCurrentFromLists();
    state_.CurrentFile.clear();
    emit trackTitleChanged(QString(), QString());
    emit trackChanged();
    ClearDisplay();
    ShowVersionText(true);
    // The second line names the file and says why it stopped.
    if (!failed.isEmpty()) {
        const QString name = QFileInfo(failed).fileName();
        view_->setMainLabel(1, fileExists(failed) ? UnplayableFileText(name) : MissingFileText(name));
    }
    emit tagInfoCleared();
    shared_.ButtonBusy = false;
    emit playbackFailed(failed);
}

void Player::RemoveCurrentFromLists() {
    if (hooks_.player.RemoveRowsOfFile && hooks_.player.RemoveRowsOfFile(state_.CurrentFile)) {
        shared_.ListChanged = true;
    }
}

void Player::DropQueued() {
    if (queuedPath_.isEmpty()) return;
    queuedPath_.clear();
    decoderEngine_.Queue(QString());
}

void Player::NextTrackMayHaveChanged() {
    if (state_.PlayState == kPlaying || state_.PlayState == kPaused) resettle_.start();
}

void Player::SettleNextTrack() {
    TrackEngine* e = engine();
    const bool playing = state_.PlayState == kPlaying || state_.PlayState == kPaused;
    // Intro play cuts tracks short: each one is loaded as before.
    if (e == nullptr || !e->IsDecoder() || !playing || options_.FormOpt.Check5.ticked()) {
        DropQueued();
        return;
    }
    QString next;
    if (state_.TrackFromList != 0) {
        if (state_.PlayMode == kRepeat) {
            next = state_.CurrentFile;
        } else if ((state_.PlayMode == kProgram || state_.PlayMode == kRandom) &&
                   hooks_.player.ListRowCount && hooks_.player.ListRowCount(state_.CurrentListNo) > 0 &&
                   hooks_.player.SettleNextTrack) {
            next = hooks_.player.SettleNextTrack();
        }
    }
    if (!next.isEmpty() && next == queuedPath_) return;  // already queued: no new probe
    // A track of the media control follows the way a load does.
    if (next.isEmpty() || !fileExists(next) || !IsDecoderPath(next)) {
        DropQueued();
        return;
    }
    queuedPath_ = decoderEngine_.Queue(next) ? next : QString();
}

void Player::JoinHeard() {
    joinsHeard_ = decoderEngine_.JoinsHeard();
    const QString path = queuedPath_;
    queuedPath_.clear();
    if (path.isEmpty()) return;
    if (path != state_.CurrentFile || state_.PlayMode != kRepeat) {
        if (hooks_.player.TakeSettledTrack) hooks_.player.TakeSettledTrack(path);
        state_.CurrentFile = path;
    }
    // What a load shows, while the sound goes on.
    state_.LyricsPresent = 0;
    decoder_.clearLyrics();
    DetectFileType();
    decoderEngine_.SetTypeCode(state_.FileTypeEngine());
    decoderEngine_.Joined();
    const TrackFacts facts = decoderEngine_.Describe(path);
    state_.TrackLenSec = facts.lengthSec;
    decoder_.getState(&state_.PlayPosSec);
    setTitleSlot(facts.title);
    setArtistSlot(facts.artist);
    showLengthLabel();
    ShowTime(state_.PlayPosSec);
    if (!facts.bitRateText.isEmpty()) view_->setMainLabel(4, facts.bitRateText);
    if (!facts.rateText.isEmpty()) view_->setMainLabel(5, facts.rateText);
    timers_.Timer6.stop();
    emit displayCleared();
    emit displayReset();
    if (options_.FormOpt.Check8.ticked()) {
        emit lyricsWanted();
        if (state_.LyricsPresent != 0) emit lyricsFound();
        emit lyricsLayoutWanted();
        if (state_.LyricsPresent == 1) timers_.Timer6.start();
    }
    emit tagInfoChanged();
    ShowStatus(0);
    emit trackTitleChanged(titleSlot(), artistSlot());
    emit trackChanged();
    SettleNextTrack();
}

void Player::WatchTheEndWhenNear() {
    // Seconds of track time from the end within which the watch runs: one
    // monitor tick at the fastest speed (5x) and a margin.
    constexpr int32_t kNearEndSec = 7;
    const bool near = state_.TrackLenSec - state_.PlayPosSec <= kNearEndSec;
    if (near && timers_.Timer1.isActive()) {
        if (!endWatch_.isActive()) endWatch_.start();
    } else {
        endWatch_.stop();
    }
}

bool Player::JoinIfHeard() {
    if (queuedPath_.isEmpty() || decoderEngine_.JoinsHeard() == joinsHeard_) return false;
    JoinHeard();
    return true;
}

void Player::EndWatchTick() {
    WatchTheEndWhenNear();
    if (!endWatch_.isActive()) return;
    if (state_.PlayState != kPlaying) return;
    TrackEngine* e = engine();
    if (e == nullptr) return;
    int32_t sec = 0;
    if (e->IsDecoder() && JoinIfHeard()) return;
    if (e->Poll(&sec) != TrackEngine::Progress::Playing) PlaybackMonitorTick();
}

void Player::PlaybackMonitorTick() {
    const int16_t code = state_.FileTypeEngine();
    TrackEngine* e = engine();
    if (e != nullptr && e->IsDecoder() && JoinIfHeard()) return;
    if (e == nullptr && code < 10) e = &decoderEngine_;  // the decoder answers for the rest
    int32_t engine = 0;
    if (e != nullptr) {
        switch (e->Poll(&state_.PlayPosSec)) {
            case TrackEngine::Progress::Playing:
                engine = 1;
                break;
            case TrackEngine::Progress::Ended:
                break;
            case TrackEngine::Progress::AtLength:
                ShowTime(state_.PlayPosSec);
                break;
            case TrackEngine::Progress::Failed:
                HandlePlaybackError();
                return;
        }
    }
    // Intro play; a decoding of the converter runs to its end.
    const auto& opt = options_.FormOpt;
    if (opt.Check5.ticked() && state_.PlayState != kConvDecode) {
        const int32_t t = opt.HScroll4.value();
        if (state_.PlayPosSec >= t && state_.PlayPosSec <= t + 2) engine = 0;
    }
    if (engine == 0) {
        const int count =
            hooks_.player.ListRowCount ? hooks_.player.ListRowCount(state_.CurrentListNo) : 0;
        if (state_.TrackFromList != 0 &&
            (state_.PlayMode == kProgram || state_.PlayMode == kRandom) &&
            state_.PlayState == kPlaying && count > 0 && hooks_.player.NextTrack) {
            hooks_.player.NextTrack();
        } else if (state_.PlayState == kPlaying && state_.PlayMode == kRepeat &&
                   state_.TrackFromList != 0) {
            PlayTrack();
        } else if (state_.PlayState == kConvDecode) {
            // The converter takes its source back as the current track.
            StopTrack();
            emit conversionDecoded();
            emit folderContentsChanged();
            LoadTrack();
        } else {
            StopTrack();
        }
    } else if (engine == 1) {
        ShowTime(state_.PlayPosSec);
        WatchTheEndWhenNear();
    }
    // Visualization-mode rotation.
    const int32_t step = opt.HScroll1.value();
    if (IsDecoderFile(code) && timers_.Timer2.isActive() && state_.PlayState == kPlaying &&
        step > 0) {
        ++state_.ViewTicks;
        if (state_.ViewTicks >= 2 * step) {
            state_.ViewTicks = 0;
            shared_.ViewType = static_cast<int16_t>(RotateViewType(shared_.ViewType));
            if (ClearsPictureOnEntry(shared_.ViewType)) view_->clearVisualization();
        }
    }
}

}  // namespace quorvex::player
