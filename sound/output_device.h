// The output device choice beyond the engines (the option's own handler
// points them at it): the volume bar's mixer follows the chosen device, and
// a chosen device that the engines found missing, at a track's start or
// while it played, is said once in a message of our own while the automatic
// output plays on. The message waits for the event loop (it never runs
// inside a player call) and never stacks: while one shows, later ones wait
// for the next check.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace quorvex::player {
class Player;
}
namespace quorvex::platform {
class Mixer;
class Shell;
}  // namespace quorvex::platform

namespace quorvex::sound {

class VolumeControl;

// "出力先 <label> が見つかりません。自動で再生します。"
QString MissingDeviceText(const QString& label);

class OutputDeviceWatch : public QObject {
    Q_OBJECT
  public:
    OutputDeviceWatch(player::Player& player, platform::Mixer& mixer, VolumeControl& volume,
                      platform::Shell& shell);

    // Start-up, before the mixer opens: the mixer of the chosen device, and
    // with a device chosen one listing of the devices (half a second at
    // most), so that a message names a device lost later by its label.
    void StartUp();
    // The mixer of the chosen device, for its next open.
    void PointMixer();
    // The choice changed after start-up: the mixer moves to the new device
    // and the bar reads it afresh; mixerMoved tells whether it is live.
    void FollowChoice();
    // Compares the engines' fallback counts with those already said; a rise
    // posts the message.
    void Check();

  signals:
    void mixerMoved(bool live);

  private:
    player::Player& p_;
    platform::Mixer& mixer_;
    VolumeControl& volume_;
    platform::Shell& shell_;
    int64_t said_ = 0;
    bool showing_ = false;
};

}  // namespace quorvex::sound
