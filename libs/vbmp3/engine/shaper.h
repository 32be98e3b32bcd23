// Sound shaping on the audio thread: a gain stage, ten-band equaliser, pitch (speed and
// pitch together, libsoxr) and step pitch (tempo with the pitch kept,
// SoundTouch), then a peak limiter. Stereo int16 in, stereo int16 out.
//
// With the equaliser off (or all gains 0), pitch 100 and step 1 the samples
// pass through unchanged. Equaliser changes cross-fade between the old and
// the new filters over ~23 ms; switching the resampler or the time stretcher
// in or out fades the old output out and the new one in over ~6 ms, so no
// change clicks.
//
// Headroom: the equaliser adds no fixed attenuation (a band set to +6 dB
// reads +6 dB); a peak limiter (ceiling -0.3 dBFS, instant attack, 80 ms
// release) after the shaping keeps boosted loud music from clipping. It only
// works while some shaping is active.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vbmp3::engine {

constexpr int kEqBands = 10;
extern const double kEqCentreHz[kEqBands];

struct ShapeConfig {
    int pitch = 100;  // percent, 20..500
    int step = 1;     // tempo factor 1..5
    bool eqOn = false;
    std::array<int, kEqBands> eq{};  // tenths of dB, -120..120

    bool eqActive() const;
    double speed() const { return pitch / 100.0 * step; }  // track frames per output frame
    bool stretching() const { return pitch != 100 || step != 1; }
    bool neutral() const { return !eqActive() && !stretching(); }
    bool operator==(const ShapeConfig& o) const {
        return pitch == o.pitch && step == o.step && eqOn == o.eqOn && eq == o.eq;
    }
    bool operator!=(const ShapeConfig& o) const { return !(*this == o); }
};

// The equaliser's filters: per band a peaking biquad whose gains are solved
// so that the combined response at every centre frequency is the asked gain.
class Equalizer {
public:
    void setup(int rate);
    // Gains in dB; bands at or above 0.45 x rate are left out.
    void setGains(const std::array<double, kEqBands>& db, bool on);
    bool identity() const { return !on_ && fade_ == 0; }
    void reset();
    void process(float* lr, long frames);
    // Magnitude response in dB of the current filters at hz.
    double responseDb(double hz) const;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1[2] = {0, 0}, z2[2] = {0, 0};
    };
    struct Chain {
        std::vector<Biquad> f;
    };
    static double chainDb(const Chain& c, double hz, int rate);
    static void runChain(Chain& c, float* lr, long frames);
    Chain design(const std::array<double, kEqBands>& db) const;

    int rate_ = 44100;
    bool on_ = false;
    Chain cur_, prev_;
    long fade_ = 0;  // frames of cross-fade left
    std::vector<float> scratch_;
};

class Shaper {
public:
    Shaper();
    ~Shaper();
    void setup(int rate);
    void configure(const ShapeConfig& cfg);
    // Forget everything in flight (after a seek); track position restarts
    // at `trackFrame`.
    void reset(int64_t trackFrame);
    // Appends shaped output for `frames` stereo frames.
    void process(const int16_t* in, long frames, std::vector<int16_t>& out);
    // End of input: appends what is still in flight, never running past the
    // input's end in track time.
    void flush(std::vector<int16_t>& out);
    // Track frame at the end of the output appended so far.
    double trackEnd() const;
    // Moves the track frames by `by` (a joined file counts from its own
    // start); nothing in flight changes.
    void shiftTrack(double by);
    // The gain stage before the equaliser (ReplayGain), linear. A change
    // ramps over 256 frames; after reset() the new gain holds at once.
    void setGain(double gain);
    // True when the next process() passes its input through unchanged: what
    // it appends is then the oldest held frames followed by the input.
    bool passing() const;
    // Frames held back, not yet appended.
    long held() const;
    double speed() const { return cfg_.speed(); }
    const Equalizer& equalizer() const { return eq_; }

private:
    void emit(std::vector<float>& f);
    void stretchStage(std::vector<float>& f, bool final);
    void startStretch();
    void endStretch(std::vector<int16_t>& out);

    struct Impl;
    std::unique_ptr<Impl> d_;
    ShapeConfig cfg_;
    Equalizer eq_;
    int rate_ = 44100;
    bool pendingSwitch_ = false;
};

}  // namespace vbmp3::engine
