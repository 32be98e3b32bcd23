// Attaches the equaliser window and the mixer volume to the program: the
// window registered for the main menu's "グライコ(&G)", its keys passed to
// the main window, its position from and to the settings objects, hidden and
// unloaded by the shut-down sequence; the mixer opened by the start-up step
// SetUpMixer (the volume bar Picture10 drawn at the master volume, or
// disabled without a mixer) and closed by CloseMixer; a press or a drag in
// Picture10 setting the volume, and outside volume changes redrawing it.
#pragma once

#include <memory>

#include "platform/mixer.h"
#include "sound/equalizer.h"
#include "sound/form_gra.h"
#include "sound/output_device.h"
#include "sound/volume.h"

namespace quorvex::player {
class Player;
struct Hooks;
}
namespace quorvex::platform {
class Shell;
}
namespace quorvex::mainwindow {
class PicturePanel;
class SkinnedMainWindow;
}  // namespace quorvex::mainwindow

namespace quorvex::sound {

struct Sound {
    Sound(player::Player& player, std::unique_ptr<platform::Mixer> mixer);

    std::unique_ptr<platform::Mixer> mixer;
    Equalizer equalizer;
    VolumeControl volume;
    FormGra window;
    std::unique_ptr<OutputDeviceWatch> output;  // set by AttachOutputDevice
};

// Draws the filled part of the volume bar: the top rows of the fill picture
// from fill.top down, over the cleared bar.
void DrawVolumeBar(mainwindow::PicturePanel& bar, const QImage& picture, BarFill fill);

// mixer: the system mixer (null: ALSA's "default").
std::unique_ptr<Sound> AttachSound(player::Hooks& hooks, player::Player& player,
                                   mainwindow::SkinnedMainWindow& mainWindow,
                                   std::unique_ptr<platform::Mixer> mixer = nullptr);

// The output device choice: the mixer of the chosen device opened at start
// and again after each change of the choice (the bar redrawn at its volume,
// or disabled without one), and the message of a chosen device found
// missing. After AttachSound, before the options window.
void AttachOutputDevice(player::Hooks& hooks, player::Player& player, Sound& sound,
                        mainwindow::SkinnedMainWindow& mainWindow, platform::Shell& shell);

}  // namespace quorvex::sound
