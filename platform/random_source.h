// The program's one pseudo-random generator. The application seeds it once
// from the clock at start (SeedFromClock); every consumer (visualization,
// random play order, list shuffle) draws from ProgramRandom(). Tests seed it
// or script the numbers it returns.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace quorvex::platform {

class RandomSource {
  public:
    explicit RandomSource(uint64_t seed = 1) : engine_(seed) {}

    // A uniform number in [0, 1): the next scripted number when any are
    // left, else one from the seeded generator.
    double Rand();

    void Seed(uint64_t seed);
    void SeedFromClock();
    // Numbers returned first, in order (each clamped into [0, 1); NaN
    // reads as 0). Appends to numbers not yet drawn.
    void Script(const std::vector<double>& values);
    size_t ScriptedLeft() const { return script_.size(); }

  private:
    std::mt19937_64 engine_;
    std::deque<double> script_;
};

RandomSource& ProgramRandom();

}  // namespace quorvex::platform
