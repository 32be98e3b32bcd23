#include "player/player.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>

#include "player/display_texts.h"
#include "player/number_format.h"
#include "player/record_fields.h"
#include "player/text_functions.h"
#include "player/version.h"
#include "player/view_modes.h"

namespace quorvex::player {

namespace {

const QString kStopMedia = QStringLiteral("stop MediaFile");
const QString kCloseMedia = QStringLiteral("close MediaFile");
const QString kTimeFormatMs = QStringLiteral("set MediaFile time format ms");
constexpr int32_t kReplySize = 255;
constexpr int32_t kLengthReplySize = 16;

bool IsMediaCode(int16_t code) {
    return code == kTypeMidi || code == kTypeCdAudio || code == kTypeWma || code == kTypeWaveMci;
}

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

Player::Player(platform::Decoder& decoder, platform::MediaControl& mci, MainView& view,
               settings::Options& options, QObject* parent)
    : QObject(parent), decoder_(decoder), mci_(mci), view_(&view), options_(options) {
    shared_.MediaFilter = QString::fromUtf8(kMediaFilter);
    connect(&timers_.Timer1, &QTimer::timeout, this, [this] { PlaybackMonitorTick(); });
    connect(&timers_.Timer2, &QTimer::timeout, this, [this] {
        if (hooks_.ticks.Visualization) hooks_.ticks.Visualization();
    });
    connect(&timers_.Timer3, &QTimer::timeout, this, [this] {
        if (hooks_.ticks.TitleAnimation) hooks_.ticks.TitleAnimation();
    });
    connect(&timers_.Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    connect(&timers_.Timer5, &QTimer::timeout, this, [this] { Timer5_Timer(); });
    connect(&timers_.Timer6, &QTimer::timeout, this, [this] {
        if (hooks_.ticks.Lyrics) hooks_.ticks.Lyrics();
    });
    connect(&timers_.Timer7, &QTimer::timeout, this, [this] {
        if (hooks_.ticks.EncodeProgress) hooks_.ticks.EncodeProgress();
    });
}

void Player::ShowStatus(int16_t state) {
    if (state == 0) state = state_.PlayState;
    view_->setMainLabel(6, StatusWord(state, state_.PitchMode));
    if (hooks_.player.StatusShown) hooks_.player.StatusShown();
}

void Player::ShowTime(int32_t sec) {
    if (state_.PlayState != kConvEncode) {
        view_->setMainLabel(2, TimeLabelText(sec, state_.TrackLenSec, shared_.TimeMode));
    }
    view_->drawSeekBar(sec, state_.TrackLenSec);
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
    if (hooks_.player.ClearLyricsPictures) hooks_.player.ClearLyricsPictures();
}

QString Player::VersionText(bool afterError) {
    return player::VersionText(kVersionMajor, kVersionMinor, afterError);
}

void Player::ShowVersionText(bool afterError) { view_->setMainLabel(0, VersionText(afterError)); }

void Player::StepPlayMode() {
    // VB-style modulo: a negative mode stays negative and shows no name.
    SetPlayMode(static_cast<int16_t>((state_.PlayMode + 1) % 4));
}

void Player::SetPlayMode(int16_t mode) {
    state_.PlayMode = mode;
    const QString name = PlayModeName(mode);
    if (!name.isEmpty()) view_->setMainLabel(8, name);
    if (hooks_.player.PlayModeChanged) hooks_.player.PlayModeChanged();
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

void Player::DetectFileType() {
    const QString& file = state_.CurrentFile;
    const QString ext = file.right(4).toLower();
    int code = kTypeNone;
    if (ext == QLatin1String(".rmi") || ext == QLatin1String(".mid")) {
        code = kTypeMidi;
    } else if (ext == QLatin1String(".cda")) {
        code = kTypeCdAudio;
    } else if (ext == QLatin1String(".wma")) {
        code = kTypeWma;
    } else {
        const int32_t r = decoder_.getFileType(file);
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
        case kTypeCoded:
            state_.FileTypeName = QFileInfo(file).suffix().toUpper();
            break;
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
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool Player::openMediaFile(bool sequencer) {
    const QString command = QStringLiteral("open \"") + state_.CurrentFile + '"' +
                            (sequencer ? QStringLiteral(" type sequencer alias MediaFile")
                                       : QStringLiteral(" alias MediaFile"));
    return mci_.sendString(command, nullptr, 0) <= 0;
}

// Sends a status query and reads its reply as a number of milliseconds.
int32_t Player::mciNumber(const QString& command, int32_t replySize) {
    QString reply;
    mci_.sendString(command, &reply, replySize);
    state_.MciReply = CutAtNul(reply);
    return static_cast<int32_t>(ReplyNumber(state_.MciReply));
}

void Player::finishMediaLoad() {
    showLengthLabel();
    ShowTime(0);
    if (hooks_.player.TagWindowVisible && hooks_.player.TagWindowVisible() &&
        hooks_.player.RefreshTagWindow) {
        hooks_.player.RefreshTagWindow();
    }
}

void Player::LoadTrack() {
    // Events run below may start another load (a drop, a list row): the
    // newest load wins and this one ends where it finds it superseded.
    const uint64_t load = ++loadCount_;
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
    // Each engine opens the file and fills the length, the title slots and
    // the stream labels.
    const int16_t code = state_.FileTypeEngine();
    const QString file = state_.CurrentFile;
    if (IsDecoderFile(code)) {
        InputInfo info{};
        if (decoder_.open(file, &info) == 0) {
            HandlePlaybackError();
            return;
        }
        if (!letEventsRunDuringLoad(load)) return;
        state_.TrackLenSec = info.totalSec;
        const QString title = CutAtNul(ReadField(info.title, sizeof info.title));
        const QString artist = CutAtNul(ReadField(info.artist, sizeof info.artist));
        const bool pcm = title == QLatin1String("WAVE_FORMAT_PCM");
        setTitleSlot(pcm               ? QStringLiteral("WAVE PCM")
                     : title.isEmpty() ? QStringLiteral("no title")
                                       : title);
        setArtistSlot(pcm || artist.isEmpty() ? FileNameOf(file) : artist);
        showLengthLabel();
        ShowTime(0);
        view_->setMainLabel(
            4, info.bitRate == 0 ? QStringLiteral("VBR") : QString::number(info.bitRate));
        if (info.sampleRate != 0) {
            double rate = info.sampleRate;
            if (code != kTypeWavePcm && code != kTypeCoded) {  // MPEG: the quality's down-sampling
                static const int kFactor[] = {1, 2, 4};
                const int q = options_.FormOpt.hukaOption.selected();
                rate *= kFactor[q >= 0 && q <= 2 ? q : 0];
            }
            view_->setMainLabel(5, FormatNumber(rate / 1000.0, QStringLiteral("00.0")));
        }
        if (options_.FormOpt.Check8.ticked()) {
            if (hooks_.player.FindLyrics) hooks_.player.FindLyrics();
            if (hooks_.player.ArrangeLyrics) hooks_.player.ArrangeLyrics();
        }
        if (hooks_.player.TagWindowVisible && hooks_.player.TagWindowVisible() &&
            hooks_.player.RefreshTagWindow) {
            hooks_.player.RefreshTagWindow();
        }
    } else if (code == kTypeMidi) {
        if (hooks_.player.HideLyricsWindow) hooks_.player.HideLyricsWindow();
        if (!openMediaFile(true)) {
            HandlePlaybackError();
            return;
        }
        if (!letEventsRunDuringLoad(load)) return;
        mci_.sendString(kTimeFormatMs);
        state_.TrackLenSec = static_cast<int32_t>(
            DivTrunc(mciNumber(QStringLiteral("status MediaFile length"), kLengthReplySize), 1000));
        QString title, second;
        if (hooks_.player.ReadMidiInfo) hooks_.player.ReadMidiInfo(file, &title, &second);
        setTitleSlot(title.isEmpty() ? QStringLiteral("no title") : title);
        setArtistSlot(second.isEmpty() ? FileNameOf(file) : second);
        finishMediaLoad();
    } else if (code == kTypeCdAudio) {
        if (hooks_.player.HideLyricsWindow) hooks_.player.HideLyricsWindow();
        if (!openMediaFile(false)) {
            HandlePlaybackError();
            return;
        }
        if (!letEventsRunDuringLoad(load)) return;
        mci_.sendString(kTimeFormatMs);
        const QString nn = file.mid(file.size() - 6, 2);
        state_.CdTrackStart = static_cast<int32_t>(DivTrunc(
            mciNumber(QStringLiteral("status MediaFile position track ") + nn, kReplySize), 1000));
        state_.TrackLenSec = static_cast<int32_t>(DivTrunc(
            mciNumber(
                QStringLiteral("status MediaFile length track ") + NumberText(ReplyNumber(nn)),
                kLengthReplySize),
            1000));
        setTitleSlot(QStringLiteral("Compact Disk"));
        setArtistSlot(FileNameOf(file));
        finishMediaLoad();
    } else if (code == kTypeWma || code == kTypeWaveMci) {
        if (hooks_.player.HideLyricsWindow) hooks_.player.HideLyricsWindow();
        if (!openMediaFile(false)) {
            HandlePlaybackError();
            return;
        }
        if (!letEventsRunDuringLoad(load)) return;
        mci_.sendString(kTimeFormatMs);
        state_.TrackLenSec = static_cast<int32_t>(
            DivTrunc(mciNumber(QStringLiteral("status MediaFile length"), kLengthReplySize), 1000));
        setTitleSlot(QStringLiteral("no title"));
        setArtistSlot(FileNameOf(file));
        finishMediaLoad();
    }
    // Loaded (or, for a type no engine takes, left empty): stopped.
    state_.PlayState = kStopped;
    ShowStatus(0);
}

void Player::afterPlayFailure(int32_t error, int32_t busyCode) {
    if (error == busyCode) {
        state_.PlayState = kWaiting;
        ShowStatus(0);
        timers_.Timer5.start();
    } else {
        HandlePlaybackError();
    }
}

void Player::startPlaybackTimers(bool decoderFile) {
    state_.PlayState = kPlaying;
    ShowStatus(0);
    timers_.Timer1.start();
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
    if (hooks_.player.UpdateTrayTip) hooks_.player.UpdateTrayTip(titleSlot(), artistSlot());
    if (hooks_.player.TrackChanged) hooks_.player.TrackChanged();
}

void Player::PlayTrack() {
    decoder_.stop();
    mci_.sendString(kStopMedia);
    if (state_.CurrentFile.isEmpty() || state_.PlayState == kError) return;
    ShowTime(0);
    const int16_t code = state_.FileTypeEngine();
    if (IsDecoderFile(code)) {
        if (decoder_.play() == 0) {
            afterPlayFailure(decoder_.getLastErrorNo(), VBMP3_ERR_DEVICE_BUSY);
            return;
        }
        startPlaybackTimers(true);
    } else if (code == kTypeMidi || code == kTypeWma || code == kTypeWaveMci) {
        const int32_t r = mci_.sendString(QStringLiteral("play MediaFile from 0"));
        if (r > 0) {
            afterPlayFailure(r, platform::kMciDeviceBusy);
            return;
        }
        startPlaybackTimers(false);
    } else if (code == kTypeCdAudio) {
        const int32_t r = mci_.sendString(QStringLiteral("play MediaFile from ") +
                                          NumberText(int64_t{state_.CdTrackStart} * 1000));
        if (r > 0) {
            HandlePlaybackError();
            return;
        }
        startPlaybackTimers(false);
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
    const int16_t code = state_.FileTypeEngine();
    if (IsDecoderFile(code)) {
        decoder_.stop();
    } else if (IsMediaCode(code)) {
        mci_.sendString(kStopMedia);
    }
    view_->setMainLabelItalic(0, false);
    view_->setMainLabelItalic(1, false);
    timers_.Timer1.stop();
    timers_.Timer3.stop();
    timers_.Timer5.stop();
    timers_.Timer6.stop();
    timers_.Timer4.start();
    if (hooks_.player.ClearLyricsPictures) hooks_.player.ClearLyricsPictures();
}

void Player::Timer4_Timer() {
    timers_.Timer4.stop();
    if (state_.PlayState == kStopped) timers_.Timer2.stop();
}

void Player::TogglePause() {
    const int16_t code = state_.FileTypeEngine();
    if (state_.PlayState == kPlaying) {
        state_.PlayState = kPaused;
        ShowStatus(0);
        if (IsDecoderFile(code)) {
            decoder_.pause();
        } else if (IsMediaCode(code)) {
            mci_.sendString(QStringLiteral("pause MediaFile"));
        }
    } else if (state_.PlayState == kPaused) {
        state_.PlayState = kPlaying;
        ShowStatus(0);
        if (IsDecoderFile(code)) {
            decoder_.restart();
        } else if (IsMediaCode(code)) {
            mci_.sendString(QStringLiteral("play MediaFile"));
        }
    }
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

void Player::ResetSpeed() {
    UndoPitchMode(state_.PitchMode);
    state_.PitchMode = kPitchNormal;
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
    const int16_t code = state_.FileTypeEngine();
    if (IsDecoderFile(code)) {
        decoder_.seek(state_.PlayPosSec);
    } else if (code == kTypeMidi || code == kTypeWma || code == kTypeWaveMci) {
        mci_.sendString(QStringLiteral("play MediaFile from ") +
                        NumberText(int64_t{state_.PlayPosSec} * 1000));
    } else if (code == kTypeCdAudio) {
        mci_.sendString(QStringLiteral("play MediaFile from ") +
                        NumberText((int64_t{state_.CdTrackStart} + state_.PlayPosSec) * 1000));
    }
    if (hooks_.player.Seeked) hooks_.player.Seeked();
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

void Player::HandlePlaybackError() {
    state_.PlayState = kError;
    ShowStatus(0);
    if (options_.FormOpt.Check6.ticked()) RemoveCurrentFromLists();
    state_.CurrentFile.clear();
    if (hooks_.player.UpdateTrayTip) hooks_.player.UpdateTrayTip(QString(), QString());
    if (hooks_.player.TrackChanged) hooks_.player.TrackChanged();
    ClearDisplay();
    ShowVersionText(true);
    if (hooks_.player.TagWindowVisible && hooks_.player.TagWindowVisible() &&
        hooks_.player.ClearTagWindow) {
        hooks_.player.ClearTagWindow();
    }
    shared_.ButtonBusy = false;
}

void Player::RemoveCurrentFromLists() {
    if (hooks_.player.RemoveRowsOfFile && hooks_.player.RemoveRowsOfFile(state_.CurrentFile)) {
        shared_.ListChanged = true;
    }
}

void Player::PlaybackMonitorTick() {
    const int16_t code = state_.FileTypeEngine();
    int32_t engine = 0;
    if (code < 10) {
        engine = decoder_.getState(&state_.PlayPosSec);
    } else {
        QString reply;
        const int32_t r =
            mci_.sendString(QStringLiteral("status MediaFile mode"), &reply, kReplySize);
        state_.MciReply = CutAtNul(reply);
        if (r > 0) {
            HandlePlaybackError();
            return;
        }
        if (state_.MciReply.toLower() == QLatin1String("stopped") &&
            (code == kTypeMidi || code == kTypeWma || code == kTypeWaveMci)) {
            engine = 0;
        } else {
            engine = 1;
            state_.PlayPosSec = static_cast<int32_t>(
                DivTrunc(mciNumber(QStringLiteral("status MediaFile position"), kReplySize), 1000));
            if (code == kTypeCdAudio) {
                state_.PlayPosSec -= state_.CdTrackStart;
                if (state_.PlayPosSec >= state_.TrackLenSec) {
                    ShowTime(state_.PlayPosSec);
                    engine = 0;
                    mci_.sendString(kStopMedia);
                }
            }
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
            if (hooks_.player.ConversionDone) hooks_.player.ConversionDone();
            if (hooks_.player.RefreshFolderList) hooks_.player.RefreshFolderList();
            LoadTrack();
        } else {
            StopTrack();
        }
    } else if (engine == 1) {
        ShowTime(state_.PlayPosSec);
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
