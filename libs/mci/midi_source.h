// MIDI files rendered by FluidSynth, timed by our own tempo map, so that
// length, position and seeking are exact to the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "smf.h"
#include "source.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_sfont_t fluid_sfont_t;

namespace quorvex::mci {

class MidiSource : public Source {
  public:
    static constexpr int kRate = 44100;
    // The synthesizer's gain: FluidSynth's default (0.2) leaves a General
    // MIDI piano at velocity 100 some 20 dB below mastered music; dense
    // pieces are kept from clipping by a peak limiter.
    static constexpr double kGain = 2.0;

    ~MidiSource() override;
    // Opens path with the soundfont findSoundfont() names; the first open of
    // the process leaves that soundfont loading in the background (a font
    // that then fails fails the first read). Returns an mci result number
    // (0, 296 not MIDI, 266 no soundfont, 264).
    static int create(const std::string& path, std::unique_ptr<Source>& out);
    // The same with a given soundfont (tests, bench).
    static int create(const std::string& path, const std::string& soundfont,
                      std::unique_ptr<Source>& out);

    struct LoadedFont;

    int rate() const override { return kRate; }
    int channels() const override { return 2; }
    int64_t lengthMs() const override { return seq_.lengthUs() / 1000; }
    int64_t seekFrame(int64_t frame) override;
    long read(int16_t* out, long maxFrames) override;

  private:
    MidiSource() = default;
    // The synth, made on first use where create() left the soundfont loading
    // in the background: waits for it. An mci result number.
    int ensureSynth();
    // Borrows fontPath_'s soundfont and makes synth_ on it. An mci result number.
    int makeSynth();
    void timeEvents();  // eventFrame_, endFrame_ from seq_
    void send(const MidiEvent& e);
    void limit(const float* in, int frames, int16_t* out);

    MidiSequence seq_;
    std::vector<int64_t> eventFrame_;  // frame of each event
    int64_t endFrame_ = 0;
    int64_t frame_ = 0;  // next frame to render
    size_t next_ = 0;    // next event to send
    std::vector<float> mix_;
    float limiterGain_ = 1.0f;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::shared_ptr<LoadedFont> font_;  // lent to synth_
    std::string fontPath_;              // the soundfont synth_ is made on
};

}  // namespace quorvex::mci
