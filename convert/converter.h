// The converter: the state of the window FormConv's controls and the
// conversions it runs through the player. MPEG audio to WAVE through the
// decoder library (finished by the playback monitor's hand-back), WAVE to
// MP3 through the decoder library's encoder (watched by Timer7) or through
// the outside encoder frame by frame (inside the start click, letting
// pending events run after every frame so that the cancel click is served).
// UI thread only. The window calls the Click… handlers and redraws on
// `changed`.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "convert/converter_texts.h"
#include "platform/encoder.h"
#include "platform/shell.h"
#include "player/player.h"

namespace quorvex::convert {

// What runs now.
enum class Running { None, Decode, Fraunhofer, Gogo };

// How far a conversion is: percent of the source done and the seconds
// left at the pace so far (-1 until anything is done).
struct ConversionProgress {
    int percent = 0;
    int secondsLeft = -1;
};

// The controls of FormConv.
struct ConverterControls {
    bool encoding = false;     // DecOption(1) selected, else DecOption(0)
    bool gogo = false;         // DecOption(5) selected, else DecOption(4)
    bool gogoEnabled = true;   // DecOption(5): off when the encoder file is missing
    bool playWhileDecoding = false;  // Check15
    QString source;                  // Label3
    QString destination;             // Label4
    bool command4Enabled = false;
    QString command4Caption = StartCaption();
    bool frame4Enabled = true;  // the kind; off while a conversion runs
    bool listsEnabled = false;  // Combo3..5: MP3 encoding through GOGO.DLL
    int bitRate = kBitRateAtLoad;        // Combo3 index
    int sampleRate = kSampleRateAtLoad;  // Combo4 index
    int quality = kQualityAtLoad;        // Combo5 index
    QString bitRateLabel = BitRateLabel(kQualityAtLoad);  // gogoLabel(3)
    // How the last conversion ended, shown beside the progress bar; empty
    // before the first and while one runs.
    QString outcome;
};

class Converter : public QObject {
    Q_OBJECT
  public:
    Converter(player::Player& player, platform::Shell& shell);

    // The outside encoder (nullptr: none could be loaded).
    void setEncoder(platform::Encoder* encoder) { encoder_ = encoder; }
    // The start-up sequence's encoder check: DecOption(5)'s enabled state.
    void setGogoAvailable(bool available) { gogoAvailable_ = available; }


    const ConverterControls& controls() const { return c_; }
    Running running() const { return running_; }

    // Window load: the controls as a new window shows them.
    void Load();
    void ClickDecOption(int index);
    void ClickCheck15(bool ticked);
    void ClickCombo3(int index);
    void ClickCombo4(int index);
    void ClickCombo5(int index);
    void ClickSource();       // Command2
    void ClickDestination();  // Command3
    void ClickCommand4();     // start or cancel
    // An unload request is granted only while idle.
    bool CanClose() const { return c_.command4Caption == StartCaption(); }

    // The running conversion's progress (all zero while idle).
    ConversionProgress Progress() const;

    // Timer7: the progress of a FraunhoferIIS encoding.
    void EncodeProgressTick();
    // The playback monitor's hand-back when decoding ended (the monitor ran
    // StopTrack before and runs LoadTrack after).
    void DecodingDone();
    // The window goes at shut-down: a running conversion is cancelled.
    void Abandon();

  signals:
    // After every change of the controls.
    void changed();

  private:
    void Start();
    void Cancel();
    void StartDecoding();
    void StartFraunhofer();
    void StartGogo();
    void Finish();
    // The destination becomes the current file, the form shows it done.
    void Succeeded();
    void Fail(Failure failure);
    void Idle();
    void LetEventsRun();
    void Changed();

    player::Player& player_;
    platform::Shell& shell_;
    platform::Encoder* encoder_ = nullptr;
    bool gogoAvailable_ = true;
    ConverterControls c_;
    Running running_ = Running::None;
    uint64_t run_ = 0;         // conversions started so far
    bool cancelling_ = false;  // inside Cancel's event run
    QElapsedTimer elapsed_;    // since the start
    int32_t done_ = 0;         // encoded so far, in the length's unit
};

}  // namespace quorvex::convert
