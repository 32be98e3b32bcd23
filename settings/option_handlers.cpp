#include "settings/option_handlers.h"

#include "player/player.h"
#include "player/view_modes.h"

namespace quorvex::settings {

using player::Player;

int AnimationInterval(int position) {
    static const int kMs[] = {400, 200, 120};
    return kMs[position >= 0 && position <= 2 ? position : 0];
}

int VisualizationInterval(int position) { return player::Timer2IntervalMs(position); }

int LyricsInterval(int position) {
    static const int kMs[] = {500, 250, 100};
    return kMs[position >= 0 && position <= 2 ? position : 0];
}

namespace {

bool DecoderCode(Player& p) { return player::IsDecoderFile(p.state().FileTypeEngine()); }

bool PlayingOrPaused(Player& p) {
    return p.state().PlayState == player::kPlaying || p.state().PlayState == player::kPaused;
}

void SetMenuChecked(Player& p, int index, bool on) {
    emit p.menuCheckChanged(index, on);
}

// Makes an equaliser change audible at once for MPEG files.
void ReloadMpeg(Player& p) {
    const int code = p.state().FileTypeEngine();
    if (code == player::kTypeMp3 || code == player::kTypeRmp) p.decoder().reload();
}

void InstallDisplayPage(Player& p) {
    auto& fo = p.options().FormOpt;
    auto& t = p.timers();
    fo.Check1.onClick = [&p, &fo, &t] {
        if (fo.Check1.ticked()) {
            if (PlayingOrPaused(p)) t.Timer3.start();
            SetMenuChecked(p, 4, true);
        } else {
            p.view().setMainLabelItalic(0, false);
            p.view().setMainLabelItalic(1, false);
            t.Timer3.stop();
            p.ShowStatus(0);
            SetMenuChecked(p, 4, false);
        }
    };
    fo.HScroll7.onChange = [&fo, &t] {
        t.Timer3.setInterval(AnimationInterval(fo.HScroll7.value()));
    };
    fo.HScroll5.onChange = [&fo, &t] {
        t.Timer2.setInterval(VisualizationInterval(fo.HScroll5.value()));
    };
    fo.Check2.onClick = [&p, &fo, &t] {
        auto& flags = p.shared().AnalyzerFlags;
        if (fo.Check2.ticked()) {
            flags = static_cast<int16_t>(flags % 10 + 10);
            if (DecoderCode(p) && p.view().isVisualizationVisible() && PlayingOrPaused(p)) {
                t.Timer2.start();
            }
            SetMenuChecked(p, 5, true);
        } else {
            flags = static_cast<int16_t>(flags % 10);
            t.Timer2.stop();
            p.view().clearVisualization();
            SetMenuChecked(p, 5, false);
        }
    };
    fo.FftOption.onClick = [&p, &fo](int16_t i) {
        p.shared().AnalyzerFlags = static_cast<int16_t>(fo.Check2.ticked() ? i + 10 : i);
        p.decoder().setFftWindow(i);
    };
}

void InstallPlaybackPage(Player& p) {
    auto& fo = p.options().FormOpt;
    fo.hukaOption.onClick = [&p](int16_t i) {
        auto& st = p.state();
        const int code = st.FileTypeEngine();
        const bool reload = p.view().isWindowShown() && st.PlayState != player::kError &&
                            !st.CurrentFile.isEmpty() &&
                            (code == player::kTypeMp3 || code == player::kTypeRmp);
        if (reload) {
            st.TrackFromList = 0;
            p.StopTrack();
        }
        static const int32_t kVbmp3[3][4] = {{10, 5, 5, 0}, {5, 3, 5, 0}, {2, 2, 5, 0}};
        static const int32_t kDecode[3][3] = {{0, 0, 24000}, {1, 0, 24000}, {2, 0, 24000}};
        p.decoder().setVbmp3Option(kVbmp3[i]);
        p.decoder().setDecodeOption(kDecode[i]);
        if (reload) p.LoadTrack();
        for (int k = 0; k < 3; ++k) SetMenuChecked(p, 8 + k, k == i);
        emit p.menuEnabledChanged(11, i == 0);
    };
    fo.GainOption.onClick = [&p](int16_t) { p.ApplyReplayGain(); };
    fo.GainPreamp.onChange = [&p] { p.ApplyReplayGain(); };
    fo.GainFallback.onChange = [&p] { p.ApplyReplayGain(); };
    fo.HScroll2.onChange = [&p, &fo] {
        if (p.state().PitchMode == player::kPitchHigh) p.decoder().setPitch(fo.HScroll2.value());
    };
    fo.HScroll3.onChange = [&p, &fo] {
        if (p.state().PitchMode == player::kPitchLow) p.decoder().setPitch(fo.HScroll3.value());
    };
    fo.HScroll8.onChange = [&p, &fo] {
        if (p.state().PitchMode == player::kDoubleSpeed) {
            p.decoder().setStepPitch(fo.HScroll8.value(), 5);
        }
    };
}

void InstallLyricsAndExtendedPages(Player& p) {
    auto& fo = p.options().FormOpt;
    auto& t = p.timers();
    fo.HScroll6.onChange = [&fo, &t] { t.Timer6.setInterval(LyricsInterval(fo.HScroll6.value())); };
    fo.LineOption.onClick = [&p](int16_t i) { p.shared().LyricsLine = i; };
    fo.Check8.onClick = [&p, &fo] {
        if (fo.Check8.ticked()) emit p.lyricsWanted();
        SetMenuChecked(p, 6, fo.Check8.ticked());
    };
    // Karaoke tags off: redraw the lyrics at once in the new style.
    fo.Check10.onClick = [&p, &fo, &t] {
        if (fo.Check10.ticked() && t.Timer6.isActive()) p.hooks().ticks.Lyrics();
    };
    fo.Check14.onClick = [&fo] { fo.Check4.setEnabled(!fo.Check14.ticked()); };
    // Both engines open the tracks played next on the chosen device.
    fo.OutputDevice.onChange = [&p, &fo] {
        p.decoder().setOutputDevice(fo.OutputDevice.text());
        p.mci().setOutputDevice(fo.OutputDevice.text());
    };
    for (int i = 1; i <= 4; ++i) {
        fo.graText[i].onChange = [&p, &fo, i] {
            p.options().FormGra.geLabel[i] = fo.graText[i].text();
        };
    }
}

void InstallEqualizer(Player& p) {
    auto& gra = p.options().FormGra;
    for (int j = 0; j < 10; ++j) {
        gra.VScroll[j].onChange = [&p, &gra, j] {
            p.shared().EqBands[j] = -10 * gra.VScroll[j].value();
            if (gra.Check4.ticked()) {
                p.decoder().setEqualizer(p.shared().EqBands.data());
                ReloadMpeg(p);
            }
        };
    }
    gra.Check4.onClick = [&p, &gra] {
        p.decoder().setEqualizer(gra.Check4.ticked() ? p.shared().EqBands.data() : nullptr);
        ReloadMpeg(p);
    };
}

}  // namespace

void InstallOptionHandlers(Player& p) {
    InstallDisplayPage(p);
    InstallPlaybackPage(p);
    InstallLyricsAndExtendedPages(p);
    InstallEqualizer(p);
}

}  // namespace quorvex::settings
