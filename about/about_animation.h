// The about box's opening animation, drawn on its own picture (Canvas):
// four copies of the program name converge and cross while their colour
// ramps up and fades, and a ring of six glow sprites widens around the
// centre. One Step per 50 ms timer tick.
#pragma once

#include <QImage>

#include "platform/canvas.h"

namespace quorvex::about {

class AboutAnimation {
  public:
    static constexpr int kPictureWidth = 170;
    static constexpr int kPictureHeight = 44;
    static constexpr int kLastTick = 65;

    // sprites: the five 10 x 10 glow frames side by side (Picture3).
    AboutAnimation(platform::Canvas& picture, const QImage& sprites);

    // Prepares the picture (black, the name's font, black text colour).
    static void PreparePicture(platform::Canvas& picture);

    // One animation step. Returns false once Frame has passed 65: the timer
    // stops and the close button shows; that step is still drawn.
    bool Step();

    int Frame() const { return frame_; }
    float Angle() const { return angle_; }

  private:
    platform::Canvas& picture_;
    const QImage& sprites_;
    int16_t frame_ = 0;
    float angle_ = 0.0f;
};

}  // namespace quorvex::about
