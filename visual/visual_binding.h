// Attaches the visualization to the running player: the wave and spectrum
// data from the decoder, the start-up step that prepares the picture and
// seeds the animation, and the Timer2 tick.
#pragma once

#include "platform/decoder.h"
#include "player/player.h"
#include "visual/visualization.h"

namespace quorvex::visual {

// Wave and spectrum data for the display, fetched from the decoder.
class DecoderVisualData final : public VisualDataSource {
  public:
    explicit DecoderVisualData(platform::Decoder& decoder) : decoder_(decoder) {}
    void GetWave(int32_t* left, int32_t* right) override { decoder_.getWave(left, right); }
    void GetSpectrum(int32_t* left, int32_t* right) override { decoder_.getSpectrum(left, right); }

  private:
    platform::Decoder& decoder_;
};

// picture is the canvas the visualization draws on (Picture1).
void AttachVisualization(player::Hooks& hooks, Visualization& visualization,
                         platform::Canvas& picture, player::Player& player);

}  // namespace quorvex::visual
