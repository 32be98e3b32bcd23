// What every mode group draws with: the picture, the data, the random
// generator, the images, the shared animation state and the tick's inputs.
#pragma once

#include <array>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/random_source.h"
#include "visual/vis_data.h"
#include "visual/visual_images.h"

namespace quorvex::visual {

constexpr int kPictureWidth = 85;
constexpr int kPictureHeight = 30;
constexpr QRgb kForeColor = 0xffbfc5d9;  // RGB(191, 197, 217)
constexpr QRgb kPeakColor = 0xff800080;  // RGB(128, 0, 128)

// State shared by several groups; lives for the whole run.
struct SharedState {
    float PiSingle = 0.0f;
    std::array<int32_t, 6> SpriteX{};
    std::array<int32_t, 6> SpriteY{};
    std::array<int32_t, 6> SpriteDX{};
    std::array<int32_t, 6> SpriteDY{};
    std::array<int32_t, 6> SpriteFrame{};
    std::array<int32_t, 6> SpriteLimit{};
    int32_t SpriteActive = 0;
    float SpinAngleL = 0.0f;
    std::array<int32_t, 8> CometState{};
};

// One channel pair of 256 values, as fetched for one tick.
struct Channels {
    std::array<int32_t, kBands> L{};
    std::array<int32_t, kBands> R{};
};

struct DrawContext {
    platform::Canvas& pic;
    VisualDataSource& data;
    platform::RandomSource& random;
    const VisualImages& images;
    SharedState& shared;
    int playState = 0;  // PlayState
    int speed = 0;      // HScroll5 value, 0..3

    double Pi() const { return static_cast<double>(shared.PiSingle); }
    double Rand() { return random.Rand(); }
    Channels FetchWave();
    Channels FetchSpectrum();
};

// The largest magnitudes of L and R, left in L(0) and R(0) (PL, PR).
void LevelPeaks(Channels& c, int32_t& pl, int32_t& pr);

}  // namespace quorvex::visual
