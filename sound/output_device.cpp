#include "sound/output_device.h"

#include <QTimer>

#include "platform/mixer.h"
#include "platform/output_devices.h"
#include "platform/shell.h"
#include "player/player.h"
#include "sound/log.h"
#include "sound/volume.h"

namespace quorvex::sound {

QString MissingDeviceText(const QString& label) {
    return QStringLiteral("出力先 ") + label + QStringLiteral(" が見つかりません。自動で再生します。");
}

OutputDeviceWatch::OutputDeviceWatch(player::Player& player, platform::Mixer& mixer,
                                     VolumeControl& volume, platform::Shell& shell)
    : p_(player), mixer_(mixer), volume_(volume), shell_(shell) {
    // A fallback shows at a track's start (the engines open the device
    // then) or at a monitor tick (a device lost while playing).
    connect(&p_, &player::Player::trackChanged, this, &OutputDeviceWatch::Check);
    connect(&p_, &player::Player::positionShown, this, &OutputDeviceWatch::Check);
}

void OutputDeviceWatch::StartUp() {
    if (!p_.options().FormOpt.OutputDevice.text().isEmpty()) platform::ListOutputDevices(500);
    PointMixer();
}

void OutputDeviceWatch::PointMixer() {
    mixer_.SetDevice(platform::MixerDeviceFor(p_.options().FormOpt.OutputDevice.text()));
}

void OutputDeviceWatch::FollowChoice() {
    volume_.Close();
    PointMixer();
    emit mixerMoved(volume_.SetUp());
}

void OutputDeviceWatch::Check() {
    const int64_t count = int64_t{p_.decoder().getOutputFallbacks()} + p_.mci().outputFallbacks();
    if (count <= said_ || showing_) return;
    said_ = count;
    const QString id = p_.options().FormOpt.OutputDevice.text();
    qCWarning(lcSound, "the output device %s is missing: playing on the automatic output",
              qPrintable(id));
    showing_ = true;
    QTimer::singleShot(0, this, [this, id] {
        shell_.messageBox(MissingDeviceText(platform::DeviceLabelOf(id)), QStringLiteral("Quorvex"),
                          platform::MessageIcon::Information);
        showing_ = false;
    });
}

}  // namespace quorvex::sound
