// The visualization display (Picture1, 85 x 30): the shared animation
// state, InitVisualization and the Timer2 tick that dispatches to the six
// mode groups. A frame is a pure function of the state, the fetched data,
// the tick's inputs and the random draws.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/random_source.h"
#include "visual/level_meter_modes.h"
#include "visual/picture_modes.h"
#include "visual/scope_modes.h"
#include "visual/spectrum_modes.h"
#include "visual/sprite_modes.h"
#include "visual/vis_context.h"
#include "visual/vis_data.h"
#include "visual/visual_images.h"

namespace quorvex::visual {

// What one Timer2 tick reads from the rest of the program.
struct TickInput {
    int viewType = 0;   // ViewType
    int playState = 0;  // PlayState
    int speed = 0;      // HScroll5 value (0..3)
};

class Visualization {
  public:
    // All references must outlive the object. The picture should be 85 x 30.
    Visualization(platform::Canvas& picture, VisualDataSource& data, platform::RandomSource& random,
                  const VisualImages& images);

    // Sets PiSingle, seeds the six sprite slots (six draws per slot) and the
    // comet direction. Runs once; later calls do nothing.
    void InitVisualization();
    bool Initialized() const { return initialized_; }

    // One Timer2 tick. Runs InitVisualization first if it has not run.
    void Tick(const TickInput& input);

    // Sets the picture's colours and font as the display needs them.
    static void PreparePicture(platform::Canvas& picture);

    SharedState& shared() { return shared_; }
    ScopeState& scope() { return scope_; }
    SpriteState& sprites() { return sprites_; }
    SpectrumState& spectrum() { return spectrum_; }
    PictureState& pictures() { return pictures_; }

  private:
    platform::Canvas& picture_;
    VisualDataSource& data_;
    platform::RandomSource& random_;
    const VisualImages& images_;
    bool initialized_ = false;
    SharedState shared_;
    ScopeState scope_;
    SpriteState sprites_;
    SpectrumState spectrum_;
    PictureState pictures_;
};

}  // namespace quorvex::visual
