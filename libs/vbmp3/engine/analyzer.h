// Wave and spectrum data of what is audible now. The audio thread pushes
// every frame it hands to the device into a ring, numbered by output frame;
// the UI thread asks for the frames ending at the audible output frame.
//
// Wave: 256 frames per channel, value = sample x 100 / 32768 rounded, so a
// full-scale sine peaks at +-100.
// Spectrum: a 4096-point FFT (rectangle, Hanning, Hamming or Blackman
// window) of the 4096 audible frames, folded into 256 bands per channel,
// band 0 lowest. Bands are equally wide on the mel scale from 30 Hz to
// min(16 kHz, rate/2), so about a sixth of them lie below 500 Hz and the
// rest spread over the range where music has its detail. A band's value is
// its power (sum over its FFT bins, window-normalised so a sine's power does
// not depend on the window) in dB relative to a full-scale sine, mapped
// linearly: -72 dB -> 0, -12 dB -> 100, clamped to 0..100. So a -20 dBFS
// tone reads about 87 in its band; pink noise at -20 dBFS reads ~35 in
// every band; ordinary music ~20..90.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vbmp3::engine {

class Analyzer {
public:
    static constexpr int kPoints = 256;
    static constexpr int kFft = 4096;
    static constexpr int64_t kRing = 1 << 18;  // frames: ~6 s, room for slow devices

    Analyzer();
    ~Analyzer();
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    // UI thread, before the audio thread starts.
    void start(int rate);
    // Audio thread: frames [first, first + frames) of the output.
    void push(const int16_t* lr, long frames, int64_t first);
    // Audio thread: copies output frames [first, first + frames) still in
    // the ring; false (zeros) when they are not.
    bool copy(int64_t first, long frames, int16_t* lr) const { return fetch(first + frames, frames, lr, false); }
    // UI thread. False (arrays zeroed) when the frames are not at hand.
    bool wave(int64_t audibleEnd, int32_t* left, int32_t* right) const;
    bool spectrum(int64_t audibleEnd, int window, int32_t* left, int32_t* right);

private:
    static constexpr int64_t kNone = INT64_MAX;
    // Frames [end - count, end), oldest first. The UI thread claims the
    // frames it copies (claimed); the audio thread reads only its own.
    bool fetch(int64_t end, int64_t count, int16_t* lr, bool claimed) const;
    void store(const int16_t* lr, long frames, int64_t first);
    void bandEdges(int rate);
    bool prepareFft();
    void levelThresholds();
    // A band's power mapped to 0..100 (see the top of this file).
    int32_t level(double power, int window) const;
    struct Free {
        void operator()(int16_t* p) const { std::free(p); }
    };

    // One writer (the audio thread), one reader at a time (the UI thread,
    // under the engine's API lock). The writer copies blocks in and
    // publishes them through written_; the reader copies blocks out of
    // frames well behind written_ and claims them while it copies. A writer
    // that would reach claimed slots (a reader stalled for over a second)
    // leaves its frames out and marks them lost instead of waiting.
    std::unique_ptr<int16_t[], Free> ring_;
    std::atomic<int64_t> written_{0};
    mutable std::atomic<int64_t> claim_{kNone};  // first frame being read
    std::atomic<int64_t> lostEnd_{INT64_MIN};  // frames before it may be left out
    int rate_ = 44100;
    int edgesRate_ = 0;
    int edges_[kPoints + 1] = {};   // FFT bin ranges of the bands
    float* in_[2] = {};             // fftwf buffers, one pair per channel
    void* out_[2] = {};
    void* plan_ = nullptr;
    float windows_[4][kFft];
    double windowPower_[4];
    // Per window: the band power from which a band reads k (0..100), and
    // that power a hair above and below.
    struct Thresholds {
        double ref;  // a full-scale sine's power
        double from[102], above[102], below[102];
        double log2From1;
    };
    Thresholds thresholds_[4];
    alignas(16) int16_t scratch_[2 * kFft];
    float binPower_[2 * (kFft / 2 + 1)];  // left, right per bin
};

}  // namespace vbmp3::engine
