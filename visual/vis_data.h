// Where the visualization gets its wave and spectrum data: 256 values per
// channel, filled fresh for every call (the decoder's getWave/getSpectrum
// in the program, fixed arrays in tests and in vis_frame).
#pragma once

#include <cstdint>

namespace quorvex::visual {

constexpr int kBands = 256;

class VisualDataSource {
  public:
    virtual ~VisualDataSource() = default;
    virtual void GetWave(int32_t* left, int32_t* right) = 0;
    virtual void GetSpectrum(int32_t* left, int32_t* right) = 0;
};

// The drawings expect magnitudes of about 0 to 100. Values are limited to
// this magnitude on arrival so that absurd input cannot make a tick loop
// for seconds; every value up to it draws exactly by the formulas.
constexpr int32_t kSampleLimit = 1 << 16;

}  // namespace quorvex::visual
