#include "convert/converter.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include "convert/log.h"
#include "libs/gogo/gogo.h"
#include "player/text_functions.h"

namespace quorvex::convert {

using player::kConvDecode;
using player::kConvEncode;
using player::kError;
using player::kStopped;

Converter::Converter(player::Player& player, platform::Shell& shell)
    : player_(player), shell_(shell) {}

void Converter::Changed() { emit changed(); }

void Converter::LetEventsRun() {
    const auto& run = player_.hooks().player.LetEventsRun;
    if (run) {
        run();
    } else {
        QCoreApplication::processEvents();
    }
}

void Converter::Load() {
    // A conversion outlives no window (closing is refused while one runs),
    // but the hand-back may have left its state; a new window starts idle.
    if (running_ != Running::None) return;
    c_ = ConverterControls{};
    c_.gogoEnabled = gogoAvailable_;
    Changed();
}

void Converter::ClickDecOption(int index) {
    if (running_ != Running::None) return;
    switch (index) {
        case kDecOptionDecode:
            c_.encoding = false;
            break;
        case kDecOptionEncode:
            c_.encoding = true;
            break;
        case kDecOptionFraunhofer:
            c_.gogo = false;
            break;
        case kDecOptionGogo:
            if (!c_.gogoEnabled) return;
            c_.gogo = true;
            break;
        default:
            return;
    }
    c_.source.clear();
    c_.destination.clear();
    c_.command4Enabled = false;
    // Choosing an encoder chooses MP3 encoding.
    if (index == kDecOptionFraunhofer || index == kDecOptionGogo) c_.encoding = true;
    c_.listsEnabled = c_.encoding && c_.gogo;
    Changed();
}

void Converter::ClickCheck15(bool ticked) {
    if (running_ != Running::None) return;
    c_.playWhileDecoding = ticked;
    Changed();
}

void Converter::ClickCombo3(int index) {
    if (index < 0 || index >= BitRateEntries().size()) return;
    c_.bitRate = index;
    Changed();
}

void Converter::ClickCombo4(int index) {
    if (index < 0 || index >= SampleRateEntries().size()) return;
    c_.sampleRate = index;
    Changed();
}

void Converter::ClickCombo5(int index) {
    if (index < 0 || index >= QualityEntries().size()) return;
    c_.quality = index;
    c_.bitRateLabel = BitRateLabel(index);
    Changed();
}

void Converter::ClickSource() {
    if (running_ != Running::None) return;
    const DialogText d = SourceDialog(c_.encoding);
    const QString path =
        CutAtNul(shell_.openFileDialog(d.title, player_.shared().CurDir, d.filter));
    if (path.isEmpty()) return;
    c_.source = path;
    c_.destination = ProposedDestination(path, c_.encoding);
    c_.command4Enabled = true;
    Changed();
}

void Converter::ClickDestination() {
    if (running_ != Running::None) return;
    const DialogText d = DestinationDialog(c_.encoding);
    QString folder = FolderOf(c_.destination);
    const QString name = c_.destination.isEmpty() ? QString() : FileNameOf(c_.destination);
    if (folder.isEmpty()) {
        folder = player_.shared().CurDir;
        if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    }
    const QString path = CutAtNul(shell_.saveFileDialog(d.title, folder + name, d.filter));
    if (path.isEmpty()) return;
    c_.destination = path;
    Changed();
}

void Converter::ClickCommand4() {
    if (c_.source.isEmpty() || c_.destination.isEmpty()) return;
    if (cancelling_) return;
    if (c_.command4Caption == StartCaption()) {
        Start();
    } else {
        Cancel();
    }
}

void Converter::Start() {
    // Writing over the source would delete it before it is read.
    if (c_.source == c_.destination || SameFile(c_.source, c_.destination)) {
        shell_.messageBox(FailureText(Failure::SameFile), QStringLiteral("Quorvex"),
                          platform::MessageIcon::Critical);
        return;
    }
    // An existing destination is replaced only when the user says so; No
    // leaves everything as it was.
    const QFileInfo existing(c_.destination);
    if ((existing.exists() || existing.isSymLink()) &&
        !shell_.askYesNo(ReplaceQuestion(c_.destination), QStringLiteral("Quorvex")))
        return;
    player_.StopTrack();
    elapsed_.start();
    done_ = 0;
    c_.outcome.clear();
    c_.command4Caption = CancelCaption();
    c_.frame4Enabled = false;
    ++run_;
    running_ = !c_.encoding ? Running::Decode
               : c_.gogo    ? Running::Gogo
                            : Running::Fraunhofer;
    Changed();
    // An old destination goes first. When it cannot be deleted the
    // libraries still write a new file and replace it only once that is
    // complete, and every failure to write ends in a failure here, so the
    // old file is never taken for the result.
    const QFileInfo old(c_.destination);
    if (old.exists() || old.isSymLink()) QFile::remove(c_.destination);
    switch (running_) {
        case Running::Decode:
            StartDecoding();
            break;
        case Running::Fraunhofer:
            StartFraunhofer();
            break;
        case Running::Gogo:
            StartGogo();
            break;
        case Running::None:
            break;
    }
}

void Converter::StartDecoding() {
    player::PlayerState& s = player_.state();
    s.CurrentFile = c_.source;
    player_.LoadTrack();
    if (s.PlayState == kError) return Fail(Failure::DecodeSource);
    s.PlayState = kConvDecode;
    player_.ShowStatus(0);
    platform::Decoder& d = player_.decoder();
    const int32_t started =
        c_.playWhileDecoding ? d.playDecodeWave(c_.destination) : d.decodeWave(c_.destination);
    // Not started (no decodable file open, the destination cannot be
    // created, the device fails): the monitor would hand back a file that
    // was never written.
    if (started == 0) {
        const int32_t error = d.getLastErrorNo();
        const bool unwritable = error == VBMP3_ERR_OPEN_FILE || error == VBMP3_ERR_WRITE;
        return Fail(unwritable ? Failure::DestinationWrite : Failure::DecodeSource);
    }
    player_.timers().Timer1.start();
}

void Converter::StartFraunhofer() {
    player::PlayerState& s = player_.state();
    platform::Decoder& d = player_.decoder();
    EncodeInfo info{};
    if (d.encodeOpen(c_.source, &info) == 0) return Fail(Failure::EncodeSource);
    s.TrackLenSec = info.value[3];
    if (d.encodeStart(c_.destination) == 0) return Fail(Failure::NoCodec);
    player_.ClearDisplay();
    s.PlayState = kConvEncode;
    player_.ShowStatus(0);
    player_.timers().Timer7.start();
}

void Converter::StartGogo() {
    player::PlayerState& s = player_.state();
    platform::Encoder* e = encoder_;
    if (e == nullptr || e->initializeWork() != MPGE_OK) return Fail(Failure::GogoInit);
    player_.ClearDisplay();
    s.PlayState = kConvEncode;
    player_.ShowStatus(0);
    e->setConfigure(MPGE_ITEM_INPUT, 0, &c_.source);
    e->setConfigure(MPGE_ITEM_OUTPUT, 0, &c_.destination);
    e->setConfigure(MPGE_ITEM_OUTFREQ, SampleRateEntries()[c_.sampleRate].data, nullptr);
    e->setConfigure(MPGE_ITEM_MODE, 2, nullptr);
    if (c_.quality != 0) {
        e->setConfigure(MPGE_ITEM_VBR, QualityEntries()[c_.quality].data, nullptr);
    }
    e->setConfigure(MPGE_ITEM_BITRATE, BitRateEntries()[c_.bitRate].data, nullptr);
    if (e->detectConfigure() != MPGE_OK) {
        // Nothing is left open; release the work area all the same.
        e->endCoder();
        return Fail(Failure::GogoFile);
    }
    int32_t frames = 0;
    s.TrackLenSec = 0;
    e->getConfigure(MPGE_ITEM_FRAMES, &s.TrackLenSec);
    const uint64_t run = run_;
    for (;;) {
        const int32_t r = e->processFrame();
        ++frames;
        done_ = frames;
        player_.ShowTime(frames);
        LetEventsRun();
        // A cancel (or a newer conversion) ran inside the events: it closed
        // the encoder; no further call.
        if (run != run_ || running_ != Running::Gogo || s.PlayState != kConvEncode) return;
        if (r == MPGE_OK) continue;
        if (r != MPGE_FINISHED) {
            // The encoding is over and the destination not replaced.
            e->endCoder();
            return Fail(Failure::GogoEncode);
        }
        break;
    }
    Finish();
    e->closeCoder();
    e->endCoder();
}

ConversionProgress Converter::Progress() const {
    ConversionProgress p;
    if (running_ == Running::None) return p;
    const player::PlayerState& s = player_.state();
    const int64_t length = s.TrackLenSec;
    const int64_t done = running_ == Running::Decode ? s.PlayPosSec : done_;
    if (length <= 0 || done <= 0) return p;
    const int64_t clamped = std::min(done, length);
    p.percent = static_cast<int>(clamped * 100 / length);
    const int64_t ms = elapsed_.isValid() ? elapsed_.elapsed() : 0;
    p.secondsLeft = static_cast<int>(ms * (length - clamped) / clamped / 1000);
    return p;
}

void Converter::EncodeProgressTick() {
    if (running_ != Running::Fraunhofer) {
        player_.timers().Timer7.stop();
        return;
    }
    int32_t pos = 0, other = 0;
    if (player_.decoder().getEncodeState(&pos, &other) != 0) {
        done_ = pos;
        player_.ShowTime(pos);
        return;
    }
    player_.timers().Timer7.stop();
    player_.StopTrack();
    // A failed write leaves the destination unreplaced.
    if (other < 0) return Fail(Failure::DestinationWrite);
    Finish();
}

void Converter::DecodingDone() {
    if (running_ != Running::Decode) return;
    // A failed write leaves no new file: no hand-back of an old one.
    if (player_.decoder().getLastErrorNo() == VBMP3_ERR_WRITE)
        return Fail(Failure::DestinationWrite);
    Succeeded();
}

void Converter::Succeeded() {
    player_.state().CurrentFile = c_.destination;
    Idle();
    c_.outcome = DoneText(FileNameOf(c_.destination));
    c_.source.clear();
    c_.destination.clear();
    c_.command4Enabled = false;
    Changed();
}

void Converter::Finish() {
    Succeeded();
    emit player_.folderContentsChanged();
    player_.LoadTrack();
}

void Converter::Cancel() {
    player::PlayerState& s = player_.state();
    const Running was = running_;
    s.PlayState = kStopped;
    if (was == Running::Decode) {
        player_.timers().Timer1.stop();
        player_.StopTrack();
    } else if (was == Running::Fraunhofer) {
        player_.timers().Timer7.stop();
        player_.decoder().encodeStop();
    } else if (was == Running::Gogo) {
        cancelling_ = true;
        LetEventsRun();
        cancelling_ = false;
        if (encoder_) {
            encoder_->closeCoder();
            encoder_->endCoder();
        }
    }
    player_.ClearDisplay();
    s.PlayState = kStopped;
    player_.ShowStatus(0);
    s.CurrentFile.clear();
    Idle();
    c_.outcome = QString::fromUtf8("中止しました");
    Changed();
}

void Converter::Abandon() {
    if (running_ != Running::None && !cancelling_) Cancel();
}

void Converter::Fail(Failure failure) {
    qCWarning(lcConvert, "converting %s to %s failed: %s", qPrintable(c_.source),
              qPrintable(c_.destination), qPrintable(FailureText(failure)));
    player::PlayerState& s = player_.state();
    player_.ClearDisplay();
    s.PlayState = kError;
    player_.ShowStatus(0);
    s.CurrentFile.clear();
    Idle();
    c_.outcome = QString::fromUtf8("失敗しました");
    Changed();
    shell_.messageBox(FailureText(failure), QStringLiteral("Quorvex"),
                      platform::MessageIcon::Critical);
}

// Back to idle: Command4 starts again and the kind can be chosen.
void Converter::Idle() {
    running_ = Running::None;
    c_.command4Caption = StartCaption();
    c_.frame4Enabled = true;
}

}  // namespace quorvex::convert
