// The options window over the option objects: every handler as a table of
// the value set and what it does, the same result whichever way the value
// came (the window's control, the object as a menu item flips it, or the
// settings reader), the labels, the thumb drag against the change, the
// playback-quality reload, the format list, the font and folder choosers,
// the pages, closing, and the attachment.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "player/hooks.h"
#include "player/player.h"
#include "settings/form_opt.h"
#include "settings/option_handlers.h"
#include "settings/option_window_rules.h"
#include "settings/options.h"
#include "settings/options_binding.h"
#include "settings/output_choice_row.h"
#include "settings/settings_file.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/fakes/fake_shell.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

using settings::FormOpt;
using settings::OptionsWindow;

// A shell that also keeps the folder dialogs' titles.
class TitleShell : public fakes::FakeShell {
  public:
    QStringList folderTitles;
    QString folderDialog(const QString& title, const QString& start) override {
        folderTitles << title;
        return FakeShell::folderDialog(title, start);
    }
};

// A player over the fakes with the option handlers and the window, and the
// main menu's marks as the handlers set them.
struct Rig {
    Rig() : player(decoder, mci, view, options) {
        settings::InstallOptionHandlers(player);
        QObject::connect(&player, &player::Player::menuCheckChanged, [this](int i, bool on) { checked[i] = on; });
        QObject::connect(&player, &player::Player::menuEnabledChanged, [this](int i, bool on) { enabled[i] = on; });
        window = std::make_unique<FormOpt>(options.FormOpt, shell, player.shared().AppClosing);
    }
    OptionsWindow& fo() { return options.FormOpt; }
    void Read(const QByteArray& optionLines) {
        const QString path = dir.path() + "/Quorvex.ini";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("[Option]\n" + optionLines + "\n");
        f.close();
        settings::ReadSettings(player, path);
    }
    void Click(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        b->click();
    }

    // What the program and the window show: timers, shared values, menu
    // marks, every control of the window, and the decoder calls (sorted).
    QStringList Snapshot() {
        QStringList s;
        const auto& t = player.timers();
        const QTimer* timers[] = {&t.Timer2, &t.Timer3, &t.Timer6};
        const int numbers[] = {2, 3, 6};
        for (int k = 0; k < 3; ++k) {
            s << QStringLiteral("Timer%1 %2 %3")
                     .arg(numbers[k])
                     .arg(timers[k]->interval())
                     .arg(timers[k]->isActive() ? "on" : "off");
        }
        s << QStringLiteral("AnalyzerFlags %1").arg(player.shared().AnalyzerFlags);
        s << QStringLiteral("LyricsLine %1").arg(player.shared().LyricsLine);
        for (auto [i, on] : checked)
            s << QStringLiteral("menu %1 %2").arg(i).arg(on ? "ticked" : "unticked");
        for (auto [i, on] : enabled)
            s << QStringLiteral("menu %1 %2").arg(i).arg(on ? "enabled" : "disabled");
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14}) {
            const QCheckBox* c = window->Check(n);
            s << QStringLiteral("Check%1 %2 %3")
                     .arg(n)
                     .arg(c->checkState())
                     .arg(c->isEnabled() ? "enabled" : "disabled");
        }
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8}) {
            s << QStringLiteral("HScroll%1 %2").arg(n).arg(window->HScroll(n)->value());
        }
        for (int n : {3, 6, 8, 12, 14, 16, 18, 33}) {
            s << QStringLiteral("SubLabel%1 %2").arg(n).arg(window->SubLabel(n)->text());
        }
        const OptionsWindow& f = options.FormOpt;
        for (const settings::OptionGroup* g :
             {&f.FftOption, &f.LineOption, &f.hukaOption, &f.VolOption, &f.ScaleOption}) {
            for (int i : g->indexes()) {
                if (window->Option(*g, i)->isChecked()) s << QStringLiteral("option %1").arg(i);
            }
        }
        for (const settings::TextBox* b : {&f.fontLabel, &f.LyricsDir, &f.BmpDir, &f.Text1}) {
            s << "text " + window->Text(*b)->text();
        }
        QStringList calls = decoder.calls;
        calls.sort();
        for (const QString& c : calls) s << "decoder " + c;
        return s;
    }

    QApplication& app = TestApp();
    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    TitleShell shell;
    std::map<int, bool> checked, enabled;
    std::unique_ptr<FormOpt> window;
};

struct HandlerCase {
    const char* name;
    QByteArray ini;                                // what the settings reader reads
    std::function<void(Rig&)> byWindow;            // the user's control
    std::function<void(OptionsWindow&)> byObject;  // a menu item, or code
    QStringList effects;                           // lines the snapshot must hold
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

QScrollBar* Bar(Rig& r, int n) { return r.window->HScroll(n); }

const HandlerCase kHandlers[] = {
    {"title animation",
     "AnimeMode=1",
     [](Rig& r) { r.Click(r.window->Check(1)); },
     [](OptionsWindow& f) { f.Check1.click(); },
     {"menu 4 ticked", "Check1 2 enabled"}},
    {"analyser",
     "SpeanaMode=1",
     [](Rig& r) { r.Click(r.window->Check(2)); },
     [](OptionsWindow& f) { f.Check2.click(); },
     {"menu 5 ticked", "AnalyzerFlags 10", "Timer2 80 off"}},
    {"animation rate",
     "AnimeTime=2",
     [](Rig& r) { Bar(r, 7)->setValue(2); },
     [](OptionsWindow& f) { f.HScroll7.setValue(2); },
     {"Timer3 120 off", "SubLabel33 速い", "HScroll7 2"}},
    {"visualization rate",
     "SpeanaTime=3",
     [](Rig& r) { Bar(r, 5)->setValue(3); },
     [](OptionsWindow& f) { f.HScroll5.setValue(3); },
     {"Timer2 40 off", "SubLabel6 激速"}},
    {"visualization rate 1",
     "SpeanaTime=1",
     [](Rig& r) { Bar(r, 5)->setValue(1); },
     [](OptionsWindow& f) { f.HScroll5.setValue(1); },
     {"Timer2 60 off", "SubLabel6 普通"}},
    {"lyrics rate",
     "LyricsTime=0",
     [](Rig& r) { Bar(r, 6)->setValue(0); },
     [](OptionsWindow& f) { f.HScroll6.setValue(0); },
     {"Timer6 500 off", "SubLabel3 遅い"}},
    {"lyrics rate 2",
     "LyricsTime=2",
     [](Rig& r) { Bar(r, 6)->setValue(2); },
     [](OptionsWindow& f) { f.HScroll6.setValue(2); },
     {"Timer6 100 off", "SubLabel3 速い"}},
    {"analyser intro",
     "SpeanaIntro=6",
     [](Rig& r) { Bar(r, 1)->setValue(3); },
     [](OptionsWindow& f) { f.HScroll1.setValue(3); },
     {"SubLabel8  6秒", "HScroll1 3"}},
    {"window function, analyser on",
     "SpeanaMode=1\nFft=2",
     [](Rig& r) {
         r.Click(r.window->Check(2));
         r.Click(r.window->Option(r.fo().FftOption, 2));
     },
     [](OptionsWindow& f) {
         f.Check2.click();
         f.FftOption.select(2);
     },
     {"AnalyzerFlags 12", "decoder setFftWindow 2", "option 2"}},
    {"window function, analyser off",
     "Fft=2",
     [](Rig& r) { r.Click(r.window->Option(r.fo().FftOption, 2)); },
     [](OptionsWindow& f) { f.FftOption.select(2); },
     {"AnalyzerFlags 2", "decoder setFftWindow 2"}},
    {"medium quality",
     "Quality=1",
     [](Rig& r) { r.Click(r.window->Option(r.fo().hukaOption, 1)); },
     [](OptionsWindow& f) { f.hukaOption.select(1); },
     {"menu 8 unticked", "menu 9 ticked", "menu 10 unticked", "menu 11 disabled",
      "decoder setVbmp3Option 5,3,5,0", "decoder setDecodeOption 1,0,24000"}},
    {"low quality",
     "Quality=2",
     [](Rig& r) { r.Click(r.window->Option(r.fo().hukaOption, 2)); },
     [](OptionsWindow& f) { f.hukaOption.select(2); },
     {"menu 10 ticked", "menu 11 disabled", "decoder setVbmp3Option 2,2,5,0",
      "decoder setDecodeOption 2,0,24000"}},
    {"high pitch",
     "HiPitch=200",
     [](Rig& r) { Bar(r, 2)->setValue(200); },
     [](OptionsWindow& f) { f.HScroll2.setValue(200); },
     {"SubLabel14  200%"}},
    {"low pitch",
     "LowPitch=20",
     [](Rig& r) { Bar(r, 3)->setValue(20); },
     [](OptionsWindow& f) { f.HScroll3.setValue(20); },
     {"SubLabel16  20%"}},
    {"intro time",
     "IntroTime=60",
     [](Rig& r) { Bar(r, 4)->setValue(60); },
     [](OptionsWindow& f) { f.HScroll4.setValue(60); },
     {"SubLabel12  60秒"}},
    {"tag-information list",
     "ListType=1",
     [](Rig& r) { r.Click(r.window->Check(14)); },
     [](OptionsWindow& f) { f.Check14.click(); },
     {"Check14 2 enabled", "Check4 0 disabled"}},
    {"lyrics off",
     "DispLyrics=0",
     [](Rig& r) { r.Click(r.window->Check(8)); },
     [](OptionsWindow& f) { f.Check8.click(); },
     {"menu 6 unticked", "Check8 0 enabled"}},
    {"karaoke tags off",
     "TimeTag=1",
     [](Rig& r) { r.Click(r.window->Check(10)); },
     [](OptionsWindow& f) { f.Check10.click(); },
     {"Check10 2 enabled"}},
    {"three lines",
     "LyricsLine=3",
     [](Rig& r) { r.Click(r.window->Option(r.fo().LineOption, 3)); },
     [](OptionsWindow& f) { f.LineOption.select(3); },
     {"LyricsLine 3", "option 3"}},
};

class HandlerTable : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerTable, SameEffectFromTheWindowAMenuItemOrTheSettingsReader) {
    const HandlerCase& c = GetParam();
    Rig reader, user, menu;
    reader.Read(c.ini);
    // The other two start as the program does, from a file without the key.
    user.Read({});
    c.byWindow(user);
    menu.Read({});
    c.byObject(menu.options.FormOpt);

    const QStringList expected = reader.Snapshot();
    for (const QString& line : c.effects)
        EXPECT_TRUE(expected.contains(line)) << line.toStdString();
    EXPECT_EQ(user.Snapshot(), expected);
    EXPECT_EQ(menu.Snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Options, HandlerTable, ::testing::ValuesIn(kHandlers),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(OptionTexts, LabelsAndSpeedWords) {
    const struct {
        QString text, expected;
    } cases[] = {
        {settings::IntroStepLabel(0), QStringLiteral(" なし")},
        {settings::IntroStepLabel(3), QStringLiteral(" 6秒")},
        {settings::PercentLabel(130), QStringLiteral(" 130%")},
        {settings::FactorLabel(2), QStringLiteral("x 2")},
        {settings::SecondsLabel(10), QStringLiteral(" 10秒")},
        {settings::SpeedWord(0), QStringLiteral("遅い")},
        {settings::SpeedWord(3), QStringLiteral("激速")},
        {settings::SpeedWord(4), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
    // At the defaults the window shows them before any change.
    Rig r;
    EXPECT_EQ(r.window->SubLabel(8)->text(), QStringLiteral(" なし"));
    EXPECT_EQ(r.window->SubLabel(14)->text(), QStringLiteral(" 130%"));
    EXPECT_EQ(r.window->SubLabel(18)->text(), QStringLiteral("x 2"));
    EXPECT_EQ(r.window->SubLabel(12)->text(), QStringLiteral(" 10秒"));
    EXPECT_EQ(r.window->SubLabel(3)->text(), QStringLiteral("普通"));
}

// A thumb drag moves the pitch labels with it; the pitch changes when the
// thumb is let go, and only in its own pitch mode.
TEST(OptionsWindow, ThumbDragFollowsTheLabelAndChangesAtTheEnd) {
    Rig r;
    r.player.state().PitchMode = player::kPitchHigh;
    QScrollBar* high = r.window->HScroll(2);
    high->setSliderDown(true);
    high->setValue(160);
    EXPECT_EQ(r.window->SubLabel(14)->text(), QStringLiteral(" 160%"));
    EXPECT_EQ(r.decoder.count("setPitch"), 0);
    high->setSliderDown(false);
    EXPECT_EQ(r.decoder.calls.filter("setPitch"), QStringList{"setPitch 160"});
    EXPECT_EQ(r.fo().HScroll2.value(), 160);

    QScrollBar* speed = r.window->HScroll(8);
    speed->setSliderDown(true);
    speed->setValue(4);
    speed->setSliderDown(false);
    EXPECT_EQ(r.window->SubLabel(18)->text(), QStringLiteral("x 4"));
    EXPECT_EQ(r.decoder.count("setStepPitch"), 0);  // not double-speed mode

    // The rate bars' words wait for the change.
    QScrollBar* rate = r.window->HScroll(7);
    rate->setSliderDown(true);
    rate->setValue(2);
    EXPECT_EQ(r.window->SubLabel(33)->text(), QStringLiteral("遅い"));
    EXPECT_EQ(r.player.timers().Timer3.interval(), 400);
    rate->setSliderDown(false);
    EXPECT_EQ(r.window->SubLabel(33)->text(), QStringLiteral("速い"));
    EXPECT_EQ(r.player.timers().Timer3.interval(), 120);
    // A drag let go where it began changes nothing.
    high->setSliderDown(true);
    high->setValue(170);
    high->setValue(160);
    high->setSliderDown(false);
    EXPECT_EQ(r.decoder.count("setPitch"), 1);
}

TEST(OptionsWindow, AnalyserTimerRunsOnlyForDecoderFiles) {
    const struct {
        int16_t fileType;
        int16_t playState;
        bool timer2;
    } cases[] = {{player::kTypeMidi, player::kPlaying, false},
                 {player::kTypeMp3, player::kPlaying, true},
                 {player::kTypeWavePcm, player::kPaused, true},
                 {player::kTypeMp3, player::kStopped, false},
                 {player::kTypeCdAudio, player::kPlaying, false}};
    for (const auto& c : cases) {
        Rig r;
        r.player.state().FileType = c.fileType;
        r.player.state().PlayState = c.playState;
        r.Click(r.window->Check(2));
        EXPECT_EQ(r.player.timers().Timer2.isActive(), c.timer2) << c.fileType;
        EXPECT_EQ(r.player.shared().AnalyzerFlags / 10, 1) << c.fileType;
        r.Click(r.window->Check(2));
        EXPECT_FALSE(r.player.timers().Timer2.isActive());
        EXPECT_EQ(r.view.visualizationClears, 1);
    }
}

// The quality reloads a playing MP3, stopped; a WAVE that the media
// control plays goes on, and only the options and the menu change.
TEST(OptionsWindow, QualityReloadsAPlayingMp3ButNotAMediaControlWave) {
    for (const bool mp3 : {true, false}) {
        Rig r;
        const QString path = r.dir.path() + (mp3 ? "/a.mp3" : "/a.wav");
        QFile(path).open(QIODevice::WriteOnly);
        r.decoder.tracks[path] = {};
        r.view.shown = true;
        auto& st = r.player.state();
        st.CurrentFile = path;
        if (mp3) {
            r.player.LoadTrack();
            r.player.PlayTrack();
        } else {
            st.FileType = player::kTypeWaveMci;
            st.PlayState = player::kPlaying;
        }
        ASSERT_EQ(st.PlayState, player::kPlaying);
        st.TrackFromList = 1;
        const int opens = r.decoder.count("open ");
        r.Click(r.window->Option(r.fo().hukaOption, 1));
        EXPECT_EQ(st.PlayState, mp3 ? player::kStopped : player::kPlaying) << mp3;
        EXPECT_EQ(r.decoder.count("open "), opens + (mp3 ? 1 : 0)) << mp3;
        EXPECT_EQ(st.TrackFromList, mp3 ? 0 : 1) << mp3;
        EXPECT_EQ(r.decoder.count("setDecodeOption 1,0,24000"), 1);
        EXPECT_FALSE(r.enabled.at(11));
        EXPECT_TRUE(r.window->Option(r.fo().hukaOption, 1)->isChecked());
    }
}

TEST(OptionsWindow, FormatListMessage) {
    Rig r;
    r.Click(r.window->Command(3));
    ASSERT_EQ(r.shell.messages.size(), 1);
    EXPECT_EQ(r.shell.messages[0],
              QStringLiteral("ファイル名変換の書式一覧|*T ＝ タイトル\n*N ＝ アーティスト名\n"
                             "*B ＝ アルバム名\n*G ＝ ジャンル\n\n"
                             "半角で大文字小文字の区別なし。拡張子は不要。\n"
                             "/ はファイルシステムの制限により使用不可。|0"));
}

TEST(OptionsWindow, FolderChoosersEndInOneSlashAndCancelKeepsTheText) {
    const struct {
        QString answer, before, after;
    } cases[] = {
        {"/", "/old/", "/"},
        {"/home/a", "", "/home/a/"},
        {"/home/a/", "", "/home/a/"},
        {"/music/歌詞 ", "", "/music/歌詞 /"},  // a blank is part of a name
        {QString::fromLatin1("/m\0junk", 7), "", "/m/"},
        {"", "/old/", "/old/"},  // cancelled
    };
    for (const auto& c : cases) {
        for (const int command : {1, 5}) {
            Rig r;
            settings::TextBox& box = command == 1 ? r.fo().LyricsDir : r.fo().BmpDir;
            box.setText(c.before);
            int changes = 0;
            box.onChange = [&changes, first = box.onChange] {
                if (first) first();
                ++changes;
            };
            r.shell.folderAnswer = c.answer;
            r.Click(r.window->Command(command));
            EXPECT_EQ(box.text(), c.after) << c.answer.toStdString();
            EXPECT_EQ(r.window->Text(box)->text(), c.after);
            EXPECT_EQ(changes, c.after == c.before ? 0 : 1);
            EXPECT_EQ(r.shell.folderTitles,
                      QStringList{command == 1 ? "歌詞フォルダの選択" : "画像フォルダの選択"});
        }
    }
}

TEST(OptionsWindow, FontChooserKeepsTheFaceNameOnly) {
    const struct {
        QString answer, after;
    } cases[] = {{"IPAGothic", "IPAGothic"},
                 {QString::fromLatin1("IPAPGothic\0Bold", 15), "IPAPGothic"},
                 {"", "ＭＳ Ｐゴシック"}};  // cancelled
    for (const auto& c : cases) {
        Rig r;
        int changes = 0;
        r.fo().fontLabel.onChange = [&changes, first = r.fo().fontLabel.onChange] {
            if (first) first();
            ++changes;
        };
        r.shell.fontAnswer = c.answer;
        r.Click(r.window->Command(4));
        EXPECT_EQ(r.fo().fontLabel.text(), c.after);
        EXPECT_EQ(r.window->Text(r.fo().fontLabel)->text(), c.after);
        EXPECT_EQ(changes, c.answer.isEmpty() ? 0 : 1);
    }
}

TEST(OptionsWindow, ToolbarShowsOnePageAndClosingHides) {
    Rig r;
    FormOpt& w = *r.window;
    w.show();
    for (int k : {1, 3, 4, 2}) {
        if (k != 1) r.Click(w.ToolbarButton(k));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w.optFrame(i)->isVisible(), i == k - 1) << k;
    }
    EXPECT_EQ(w.ToolbarButton(1)->text(), QStringLiteral("画面表示"));
    EXPECT_EQ(w.ToolbarButton(4)->text(), QStringLiteral("拡張設定"));
    r.fo().Check9.setValue(1);
    r.Click(w.Command2());
    EXPECT_FALSE(w.isVisible());
    // Hiding changes nothing; showing again keeps the page and the values.
    w.show();
    EXPECT_TRUE(w.optFrame(1)->isVisible());
    EXPECT_TRUE(w.Check(9)->isChecked());
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    w.show();
    r.player.shared().AppClosing = true;
    EXPECT_TRUE(w.close());
}

// The skin loader and other code set the controls' enabled states; typing
// into a box reaches its object at once.
TEST(OptionsWindow, FollowsEnabledStatesAndTakesTypedText) {
    Rig r;
    r.fo().Check11.setEnabled(false);
    r.fo().Check7.setEnabled(false);
    r.fo().LineOption.setEnabled(3, false);
    EXPECT_FALSE(r.window->Check(11)->isEnabled());
    EXPECT_FALSE(r.window->Check(7)->isEnabled());
    EXPECT_FALSE(r.window->Option(r.fo().LineOption, 3)->isEnabled());
    EXPECT_TRUE(r.window->Option(r.fo().LineOption, 5)->isEnabled());
    r.fo().Check11.setEnabled(true);
    EXPECT_TRUE(r.window->Check(11)->isEnabled());

    QLineEdit* name = r.window->Text(r.fo().graText[2]);
    name->clear();
    QTest::keyClicks(name, "JAZZ");
    EXPECT_EQ(r.fo().graText[2].text(), "JAZZ");
    EXPECT_EQ(r.options.FormGra.geLabel[2], "JAZZ");
    QTest::keyClicks(r.window->Text(r.fo().Text1), " *B");
    EXPECT_EQ(r.fo().Text1.text(), "(*N) *T *B");
}

// Options set in the window come back after a restart, through the file.
TEST(OptionsWindow, ValuesSetInTheWindowSurviveARestart) {
    Rig first;
    FormOpt& w = *first.window;
    first.Read({});
    for (int n : {1, 2, 3, 5, 6, 9, 11, 14}) first.Click(w.Check(n));
    for (auto [n, v] : {std::pair{7, 1}, {5, 2}, {1, 4}, {6, 0}, {2, 333}, {3, 44}, {4, 25}})
        w.HScroll(n)->setValue(v);
    first.Click(w.Option(first.fo().FftOption, 3));
    first.Click(w.Option(first.fo().LineOption, 0));
    first.Click(w.Option(first.fo().hukaOption, 2));
    first.Click(w.Option(first.fo().VolOption, 1));
    first.Click(w.Option(first.fo().ScaleOption, 2));
    first.shell.folderAnswer = "/data/lyrics";
    first.Click(w.Command(1));
    first.shell.folderAnswer = "/data/pictures";
    first.Click(w.Command(5));
    first.shell.fontAnswer = "IPAGothic";
    first.Click(w.Command(4));
    w.Text(first.fo().Text1)->clear();
    QTest::keyClicks(w.Text(first.fo().Text1), "*T");
    const QString path = first.dir.path() + "/saved.ini";
    settings::WriteSettings(first.player, path);

    Rig second;
    settings::ReadSettings(second.player, path);
    QStringList a = first.Snapshot().filter(QRegularExpression("^(?!decoder )"));
    QStringList b = second.Snapshot().filter(QRegularExpression("^(?!decoder )"));
    EXPECT_EQ(b, a);
    EXPECT_TRUE(b.contains("text /data/lyrics/"));
    EXPECT_TRUE(b.contains("HScroll2 333"));
    EXPECT_EQ(settings::ReadScaleSetting(path), 2);  // what the next start applies
}

TEST(OptionsWindow, AttachRegistersTheWindowAndKeepsAnUnshownPlace) {
    Rig r;
    player::Hooks& hooks = r.player.hooks();
    QWidget* forwarded = nullptr;
    auto w = settings::AttachOptionsWindow(hooks, r.player, r.shell,
                                           [&forwarded](QWidget* x) { forwarded = x; });
    EXPECT_EQ(hooks.windows.Window(player::SecondaryWindow::Options), w.get());
    EXPECT_EQ(forwarded, w.get());
    EXPECT_FALSE(w->isVisible());  // loaded hidden

    r.fo().window.left = 1500;
    r.fo().window.top = 900;
    hooks.shutdown.HideSecondaryWindows();
    EXPECT_EQ(r.fo().window.left, 1500);  // never shown: kept as read
    w->show();
    EXPECT_EQ(w->pos(), QPoint(100, 60));
    w->move(120, 80);
    hooks.shutdown.HideSecondaryWindows();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(r.fo().window.left, 1800);
    EXPECT_EQ(r.fo().window.top, 1200);
}

TEST(OutputChoiceRowTest, OffersAutomaticTheListedDevicesAndAChoiceGone) {
    TestApp();
    Rig rig;
    std::vector<platform::OutputDevice> listed{{"pulse:nullsink", "Null Output"},
                                               {"pulse:second", "テスト出力 B"},
                                               {"alsa:default", "ALSA: ALSA default"}};
    int listings = 0;
    settings::OutputChoiceRow row(rig.fo().OutputDevice, [&] {
        ++listings;
        return listed;
    });
    row.show();  // listed as it shows
    EXPECT_EQ(listings, 1);
    QComboBox* box = row.Box();
    auto items = [box] {
        QStringList s;
        for (int i = 0; i < box->count(); ++i) s << box->itemText(i) + "=" + box->itemData(i).toString();
        return s;
    };
    EXPECT_EQ(items(), QStringList({"自動=", "Null Output=pulse:nullsink", "テスト出力 B=pulse:second",
                                    "ALSA: ALSA default=alsa:default"}));
    EXPECT_EQ(box->currentIndex(), 0);

    // The user's pick reaches the option and through its handler both engines.
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(rig.fo().OutputDevice.text(), "pulse:second");
    EXPECT_EQ(rig.decoder.outputDevice, "pulse:second");
    EXPECT_EQ(rig.mci.outputDevice, "pulse:second");

    // The sink went: listed again, the choice stays and says it is missing.
    listed.erase(listed.begin() + 1);
    row.hide();
    row.show();
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(box->currentText(), "second (見つかりません)");
    EXPECT_EQ(box->currentData().toString(), "pulse:second");

    // Set elsewhere (the settings reader): the row follows.
    rig.Read("OutputDevice=alsa:default");
    EXPECT_EQ(box->currentData().toString(), "alsa:default");
    EXPECT_EQ(box->count(), 3);
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// The ReplayGain controls on the playback page: their captions, and a
// click or a bar's change reaching the decoder at once.
TEST(OptionsWindow, ReplayGainControlsOnThePlaybackPage) {
    Rig r;
    QWidget* page = r.window->optFrame(2);
    const char* const modes[3] = {"オフ", "トラック", "アルバム"};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* b = r.window->Option(r.fo().GainOption, i);
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->text(), QString::fromUtf8(modes[i]));
        EXPECT_TRUE(page->isAncestorOf(b));
    }
    EXPECT_EQ(r.window->SubLabel(40)->text(), QString::fromUtf8("リプレイゲイン"));
    EXPECT_EQ(r.window->SubLabel(41)->text(), QString::fromUtf8("プリアンプ(ゲインあり)："));
    EXPECT_EQ(r.window->SubLabel(43)->text(), QString::fromUtf8("プリアンプ(ゲインなし)："));
    EXPECT_EQ(r.window->SubLabel(42)->text(), QStringLiteral("0 dB"));
    EXPECT_TRUE(r.window->Option(r.fo().GainOption, 0)->isChecked());

    r.window->Option(r.fo().GainOption, 2)->click();
    EXPECT_EQ(r.fo().GainOption.selected(), 2);
    EXPECT_EQ(r.decoder.replayGain, (std::array<int32_t, 3>{2, 0, 0}));
    r.window->HScroll(21)->setValue(5);
    r.window->HScroll(22)->setValue(-12);
    EXPECT_EQ(r.decoder.replayGain, (std::array<int32_t, 3>{2, 50, -120}));
    EXPECT_EQ(r.window->SubLabel(42)->text(), QStringLiteral("+5 dB"));
    EXPECT_EQ(r.window->SubLabel(44)->text(), QStringLiteral("-12 dB"));
    EXPECT_EQ(r.window->HScroll(22)->minimum(), -12);
    EXPECT_EQ(r.window->HScroll(21)->maximum(), 12);
    // Set elsewhere (the settings reader), the window follows.
    r.fo().GainOption.select(1);
    EXPECT_TRUE(r.window->Option(r.fo().GainOption, 1)->isChecked());
}

}  // namespace
}  // namespace quorvex::testing
