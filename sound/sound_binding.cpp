#include "sound/sound_binding.h"

#include <QPainter>

#include "mainwindow/skin_widgets.h"
#include "mainwindow/skinned_main_window.h"
#include "platform/alsa_mixer.h"
#include "platform/random_source.h"
#include "player/player.h"
#include "settings/option_controls.h"
#include "settings/window_dock.h"

namespace quorvex::sound {

namespace {
std::unique_ptr<platform::Mixer> OrSystemMixer(std::unique_ptr<platform::Mixer> mixer) {
    if (mixer) return mixer;
    return std::make_unique<platform::AlsaMixer>("default");
}
}  // namespace

Sound::Sound(player::Player& p, std::unique_ptr<platform::Mixer> m)
    : mixer(OrSystemMixer(std::move(m))),
      equalizer(p, platform::ProgramRandom()),
      volume(*mixer, p.shared(), p.options().FormOpt.VolOption),
      window(equalizer, p.options().FormGra, p.shared().AppClosing) {}

void DrawVolumeBar(mainwindow::PicturePanel& bar, const QImage& picture, BarFill fill) {
    bar.ClearSurface();
    if (fill.rows > 0 && !picture.isNull()) {
        QPainter p(&bar.Surface());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, fill.top), picture, QRect(0, 0, bar.width(), fill.rows));
    }
    bar.Refresh();
}

std::unique_ptr<Sound> AttachSound(player::Hooks& hooks, player::Player& p,
                                   mainwindow::SkinnedMainWindow& mainWindow,
                                   std::unique_ptr<platform::Mixer> mixer) {
    auto sound = std::make_unique<Sound>(p, std::move(mixer));
    Sound& s = *sound;
    FormGra& w = s.window;
    player::AddWindow(hooks.windows, player::SecondaryWindow::Equalizer, &w);
    mainWindow.ForwardKeysFrom(&w);

    mainwindow::VolumeBar* bar = mainWindow.Picture10();
    hooks.startup.SetUpMixer = [&s, &p, &mainWindow, bar] {
        // The settings reader has run: the window goes where it was.
        settings::RestorePlace(s.window, p.options().FormGra.window);
        if (s.volume.SetUp()) {
            mainWindow.DrawVolumeBar(p.shared().VolumePercent);
        } else {
            bar->setEnabled(false);
        }
    };
    auto volumeChanged = [&p] { emit p.volumeChanged(); };
    QObject::connect(&s.volume, &VolumeControl::volumeChanged, &w,
                     [&p, &mainWindow, volumeChanged] {
                         mainWindow.DrawVolumeBar(p.shared().VolumePercent);
                         volumeChanged();
                     });
    QObject::connect(&p, &player::Player::volumeRequested, &w, [&s](int percent) {
        if (s.volume.SetPercent(percent)) emit s.volume.volumeChanged();
    });
    QObject::connect(bar, &mainwindow::VolumeBar::levelDragged, &w,
                     [&s, &mainWindow, bar, volumeChanged](int y, int height) {
                         if (!s.volume.Live()) return;
                         DrawVolumeBar(*bar, mainWindow.Picture11(), s.volume.Drag(y, height));
                         volumeChanged();
                     });
    QObject::connect(bar, &mainwindow::VolumeBar::dragEnded, &w, [&s] { s.volume.EndDrag(); });

    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&s, &p] {
        settings::WindowModel& g = p.options().FormGra.window;
        settings::SavePlace(s.window, g);
        g.visible = s.window.isVisible();
        s.window.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&s] { s.window.close(); });
    hooks.shutdown.CloseMixer = [&s] { s.volume.Close(); };
    return sound;
}

void AttachOutputDevice(player::Hooks& hooks, player::Player& p, Sound& s,
                        mainwindow::SkinnedMainWindow& mainWindow, platform::Shell& shell) {
    s.output = std::make_unique<OutputDeviceWatch>(p, *s.mixer, s.volume, shell);
    OutputDeviceWatch& watch = *s.output;
    auto started = std::make_shared<bool>(false);
    hooks.startup.SetUpMixer = [&watch, started, setUp = std::move(hooks.startup.SetUpMixer)] {
        watch.StartUp();
        if (setUp) setUp();
        *started = true;
    };
    // Before start-up the mixer is pointed as it opens.
    settings::After(p.options().FormOpt.OutputDevice.onChange, [&watch, started] {
        if (*started) watch.FollowChoice();
    });
    mainwindow::VolumeBar* bar = mainWindow.Picture10();
    // A live mixer redraws the bar and reports the volume as any change does.
    QObject::connect(&watch, &OutputDeviceWatch::mixerMoved, &s.window, [&s, bar](bool live) {
        bar->setEnabled(live);
        if (live) emit s.volume.volumeChanged();
    });
}

}  // namespace quorvex::sound
