#include "lyrics/lyrics_binding.h"

#include "lyrics/lyrics_sources.h"
#include "settings/window_dock.h"
#include "mainwindow/main_window_host.h"
#include "mainwindow/skinned_main_window.h"

namespace quorvex::lyrics {

FormLyrics::MainWindow MainWindowOf(mainwindow::SkinnedMainWindow& window) {
    FormLyrics::MainWindow m;
    m.visible = [&window] { return window.isVisible(); };
    m.alwaysOnTop = [&window] { return window.AlwaysOnTop(); };
    m.setWindowOrder = [](QWidget* w, int16_t mode) { mainwindow::SetWindowOrder(w, mode); };
    m.lyricsPicture = window.LyricsPicture();
    m.window = &window;
    return m;
}

void AttachLyricsWindow(player::Hooks& hooks, FormLyrics& w, player::Player& p) {
    player::AddWindow(hooks.windows, player::SecondaryWindow::Lyrics, &w);
    hooks.startup.ArrangeLyrics = [&w] { w.Arrange(false); };
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [&w, &p] {
        settings::WindowModel& g = p.options().FormLyrics;
        if (w.Placed()) {
            g = w.Geometry();
            settings::SaveDock(w, g);
        }
        g.visible = w.isVisible();
        w.hide();
    });
    player::AddStep(hooks.shutdown.UnloadSecondaryWindows, [&w] { w.close(); });
    hooks.ticks.Lyrics = [&w] { w.DrawLyrics(); };

    using player::Player;
    QObject::connect(&p, &Player::lyricsWanted, &w, [&w, &p] {
        SourceContext c{p.decoder(), p.state(), p.options().FormOpt, p.view(),
                        [&w](const QString& text) { w.SetText2(text); }};
        FindLyrics(c);
    });
    QObject::connect(&p, &Player::lyricsLayoutWanted, &w, [&w] { w.Arrange(false); });
    QObject::connect(&p, &Player::lyricsNotUsed, &w, &QWidget::hide);
    QObject::connect(&p, &Player::displayCleared, &w, [&w] { w.ClearPictures(); });
    QObject::connect(&p, &Player::displayReset, &w, [&w] { w.ClearWindow(); });
    hooks.windows.ArrangeLyrics = [&w](bool force) { w.Arrange(force); };
    hooks.windows.ClearLyricsWindow = [&w] { w.ClearWindow(); };
    hooks.windows.StepLyricsColors = [&w] { w.StepLyricsColors(); };

    // The lyrics options' window part, after the handlers the options set.
    settings::OptionsWindow& fo = p.options().FormOpt;
    settings::After(fo.Check8.onClick, [&w] { w.DisplayOptionClicked(); });
    settings::After(fo.Check11.onClick, [&w] { w.SelfOptionClicked(); });
    // The options' own handler sets LyricsLine: the count before it runs
    // is the one the height was made for.
    fo.LineOption.onClick = [&w, &p, first = std::move(fo.LineOption.onClick)](int16_t i) {
        const int32_t previous = p.shared().LyricsLine;
        first(i);
        w.LineCountChanged(previous, i);
    };
    settings::After(fo.fontLabel.onChange, [&w, &fo] { w.SetLyricsFont(fo.fontLabel.text()); });
    w.SetLyricsFont(fo.fontLabel.text());
}

}  // namespace quorvex::lyrics
