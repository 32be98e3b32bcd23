// ReadSettings and WriteSettings as tables: defaults, the refusal rules of
// the controls, the equaliser entries, the layout-dependent column keys,
// the handlers that reading runs, and the round trip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "platform/profile.h"
#include "platform/profile_test_hooks.h"
#include "platform/program_folder.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"
#include "settings/split_number_list.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/spine/test_app.h"
#include "tests/support/log_capture.h"
#include "tests/support/write_failures.h"

namespace quorvex::testing {
namespace {

using settings::ReadSettings;
using settings::WriteSettings;

class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() : player(decoder, mci, view, options) {
        TestApp();
        settings::InstallOptionHandlers(player);
        path = dir.path() + "/Quorvex.ini";
    }
    void WriteIni(const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString Key(const char* section, const char* key) {
        return platform::IniReadString(path, section, key, "<missing>");
    }
    QStringList Lines() {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Reads the ini, then writes it to a fresh file; returns that file's path.
    QString ReadThenWriteFresh() {
        ReadSettings(player, path);
        const QString out = dir.path() + "/written.ini";
        QFile::remove(out);
        WriteSettings(player, out);
        return out;
    }

    QTemporaryDir dir;
    QString path;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
};

TEST_F(SettingsTest, DefaultsWithoutAFile) {
    view.position = {7, 7};
    ReadSettings(player, path);
    const auto& st = player.state();
    const auto& sh = player.shared();
    const auto& fo = options.FormOpt;
    EXPECT_EQ(view.position, QPoint(0, 0));
    EXPECT_EQ(st.PlayMode, 0);
    EXPECT_EQ(view.labels[8], "SINGLE");
    EXPECT_EQ(sh.ViewType, 0);
    EXPECT_EQ(fo.ScaleOption.selected(), 0);
    EXPECT_EQ(settings::ReadScaleSetting(path), 0);
    EXPECT_TRUE(st.CurrentFile.isEmpty());
    EXPECT_EQ(sh.TitleMode, 0);
    EXPECT_EQ(sh.TimeMode, 0);
    EXPECT_FALSE(sh.ListWindowShown);
    const auto& list = options.FormList;
    EXPECT_EQ(list.window.width, 5175);
    EXPECT_EQ(list.window.height, 6015);
    for (const auto& v : list.PlayView) {
        EXPECT_TRUE(v.fileNameLayout);
        EXPECT_EQ(v.columnWidth, (std::array<double, 5>{0, 0, 0, 0, 9000}));
    }
    EXPECT_EQ(list.sortMenuVisible, (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(st.ListPos[0], -1);
    EXPECT_EQ(st.CurrentListNo, 0);
    EXPECT_EQ(sh.CurDir, platform::ProgramFolder());
    EXPECT_EQ(list.browserFolder, platform::ProgramFolder());
    EXPECT_EQ(fo.HScroll2.value(), 130);
    EXPECT_EQ(fo.HScroll3.value(), 80);
    EXPECT_FALSE(fo.Check5.ticked());
    EXPECT_EQ(fo.HScroll4.value(), 10);
    EXPECT_EQ(sh.LyricsLine, 5);
    EXPECT_EQ(fo.LineOption.selected(), 5);
    EXPECT_EQ(fo.fontLabel.text(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(fo.Text1.text(), "(*N) *T");
    EXPECT_TRUE(fo.Check8.ticked());
    const std::array<std::array<int32_t, 10>, 5> presets{
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {20, 50, 0, -20, 30, 10, -20, 50, 30, 10},
         {-30, 0, 40, 0, 0, -30, 60, 40, 0, -30},
         {-20, -40, 0, 0, -20, 40, 50, 10, 40, 20},
         {-70, -20, -30, 40, -20, 30, -30, 0, -50, -70}}};
    EXPECT_EQ(sh.EqPreset, presets);
    EXPECT_EQ(options.FormGra.geLabel[4], "BGM");
    for (const auto& s : options.FormGra.VScroll) EXPECT_EQ(s.value(), 0);
    EXPECT_FALSE(options.FormGra.Check4.ticked());
    EXPECT_EQ(options.FormLyrics.width, 4500);
    EXPECT_EQ(options.FormLyrics.height, 3000);
    EXPECT_EQ(sh.LyricsColor[0], 0);
    // Nothing was applied that the controls already held.
    EXPECT_EQ(decoder.count("setEqualizer"), 0);
    EXPECT_EQ(decoder.count("setVbmp3Option"), 0);
}

TEST_F(SettingsTest, FirstWriteHoldsEveryKeyButTheColumnsInSectionOrder) {
    ReadSettings(player, path);
    WriteSettings(player, path);
    const QStringList lines = Lines();
    QStringList sections;
    QStringList keys;
    for (const QString& l : lines) {
        if (l.startsWith('[')) {
            sections << l;
        } else {
            keys << sections.back() + l.section('=', 0, 0);
        }
    }
    EXPECT_EQ(sections,
              QStringList({"[Main]", "[List]", "[Option]", "[Lyrics]", "[Equalizer]", "[Tag]"}));
    const QStringList expected =
        QString(
            "[Main]X [Main]Y [Main]PlayMode [Main]ViewType [Main]FileName [Main]SkinName "
            "[Main]TitleMode [Main]TimeMode [List]X [List]Y [List]SX [List]SY [List]Show "
            "[Option]ListNo [Option]CurDir [Option]defCdDrv [Option]X [Option]Y [Option]AnimeMode "
            "[Option]AnimeTime [Option]SpeanaMode [Option]SpeanaTime [Option]SpeanaIntro "
            "[Option]Fft "
            "[Option]Quality [Option]HiPitch [Option]LowPitch [Option]IntroPlay [Option]IntroTime "
            "[Option]Volume [Option]DispLyrics [Option]LyricsSelf [Option]LyricsTime "
            "[Option]LyricsLine "
            "[Option]LyricsMain [Option]TimeTag [Option]LyricsDir [Option]BmpDir [Option]PanelMode "
            "[Option]ReName [Option]ReNameS [Option]ListType [Option]ListTypeS [Option]DelList "
            "[Option]SkinScale [Option]OutputDevice [Option]ReplayGain [Option]ReplayGainPreamp [Option]ReplayGainFallback "
            "[Lyrics]Font [Lyrics]X [Lyrics]Y [Lyrics]W [Lyrics]H [Lyrics]Color "
            "[Equalizer]X [Equalizer]Y [Equalizer]0Eq [Equalizer]1Eq [Equalizer]2Eq [Equalizer]3Eq "
            "[Equalizer]4Eq [Equalizer]5Eq [Equalizer]EqMode [Tag]X [Tag]Y")
            .split(' ');
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(lines.contains("1Eq=ROCK, 20, 50, 0,-20, 30, 10,-20, 50, 30, 10"));
    EXPECT_TRUE(lines.contains("5Eq=Custom, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"));
    EXPECT_TRUE(lines.contains("0Eq=FLAT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"));
    EXPECT_TRUE(lines.contains("Font=ＭＳ Ｐゴシック"));
    EXPECT_TRUE(lines.contains("ReNameS=(*N) *T"));
    EXPECT_TRUE(lines.contains("DispLyrics=1"));
    EXPECT_TRUE(lines.contains("HiPitch=130"));
}

TEST_F(SettingsTest, ReadingBackRestoresEveryValue) {
    WriteIni(
        "[Main]\nX=1500\nY=300\nPlayMode=3\nViewType=42\nFileName=/m/a b.mp3\nSkinName=/s/x.tsk\n"
        "TitleMode=1\nTimeMode=1\n[List]\nX=10\nY=20\nSX=6000\nSY=7000\nShow=1\n"
        "[Option]\nListType=1\nColumnTitle=100\nColumnName=90\nColumnAlbum=80\nColumnTime=30\n"
        "ColumnFile=250\nListNo=2\nCurDir=/tmp\ndefCdDrv=/dev/sr0\nX=45\nY=60\nAnimeMode=1\n"
        "AnimeTime=2\nSpeanaMode=1\nSpeanaTime=3\nSpeanaIntro=10\nFft=3\nQuality=2\nHiPitch=200\n"
        "LowPitch=50\nIntroPlay=1\nIntroTime=30\nVolume=1\nDispLyrics=0\nLyricsSelf=1\n"
        "LyricsTime=2\nLyricsLine=3\nLyricsMain=1\nTimeTag=1\nLyricsDir=/ly/\nBmpDir=/bmp/\n"
        "PanelMode=1\nReName=1\nReNameS=*T - *N\nListTypeS=0\nDelList=1\nSkinScale=2\n"
        "[Lyrics]\nFont=IPAPGothic\nX=1\nY=2\nW=3000\nH=2000\nColor=6\n"
        "[Equalizer]\nX=5\nY=6\n1Eq=MY ROCK, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100\n"
        "5Eq=Custom,-120,120, 0, 10, 20, 30, 40, 50, 60, 70\nEqMode=1\n[Tag]\nX=7\nY=8\n");
    const QString first = ReadThenWriteFresh();
    EXPECT_EQ(view.position, QPoint(100, 20));
    EXPECT_EQ(player.state().PlayMode, 3);
    EXPECT_EQ(view.labels[8], "RANDOM");
    EXPECT_EQ(player.shared().TitleMode, 1);
    EXPECT_EQ(options.FormOpt.HScroll1.value(), 5);
    EXPECT_EQ(player.shared().AnalyzerFlags, 13);
    EXPECT_EQ(options.FormList.PlayView[1].columnWidth,
              (std::array<double, 5>{100, 90, 80, 30, 250}));
    EXPECT_EQ(options.FormGra.VScroll[0].value(), 12);
    EXPECT_EQ(player.shared().EqBands[0], -120);
    EXPECT_EQ(player.shared().EqBands[1], 120);
    EXPECT_EQ(player.shared().LyricsColor[0], 6);
    EXPECT_EQ(options.FormOpt.ScaleOption.selected(), 2);
    EXPECT_EQ(settings::ReadScaleSetting(path), 2);

    // The second generation reads the first and must write the same file.
    fakes::FakeDecoder d2;
    fakes::FakeMainView v2;
    settings::Options o2;
    player::Player p2(d2, mci, v2, o2);
    settings::InstallOptionHandlers(p2);
    ReadSettings(p2, first);
    const QString second = dir.path() + "/second.ini";
    WriteSettings(p2, second);
    QFile a(first), b(second);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    const QByteArray written = a.readAll();
    EXPECT_EQ(written, b.readAll());
    EXPECT_TRUE(written.contains("1Eq=MY ROCK, 10, 20, 30"));
    EXPECT_TRUE(written.contains("5Eq=Custom,-120, 120, 0, 10"));
    EXPECT_TRUE(written.contains("ColumnTime=30"));
    EXPECT_TRUE(written.contains("FileName=/m/a b.mp3"));
}

struct Refusal {
    const char* section;
    const char* key;
    const char* stored;
    const char* written;
};

class RefusalTest : public SettingsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, RefusedValuesAreWrittenFromTheControl) {
    const Refusal& r = GetParam();
    WriteIni(QByteArray("[") + r.section + "]\n" + r.key + "=" + r.stored + "\n");
    const QString out = ReadThenWriteFresh();
    EXPECT_EQ(platform::IniReadString(out, r.section, r.key, "<missing>"), r.written)
        << r.key << '=' << r.stored;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(
        Refusal{"Option", "HiPitch", "600", "130"}, Refusal{"Option", "HiPitch", "101", "101"},
        Refusal{"Option", "LowPitch", "100", "80"}, Refusal{"Option", "IntroTime", "4", "10"},
        Refusal{"Option", "Fft", "7", "0"}, Refusal{"Option", "Quality", "5", "0"},
        Refusal{"Option", "Volume", "-1", "0"}, Refusal{"Option", "AnimeMode", "3", "0"},
        Refusal{"Option", "DelList", "2", "2"}, Refusal{"Option", "SpeanaIntro", "7", "6"},
        Refusal{"Option", "SpeanaIntro", "12", "0"}, Refusal{"Option", "LyricsLine", "2", "2"},
        Refusal{"Option", "LyricsTime", "9", "1"}, Refusal{"Main", "TitleMode", "5", "1"},
        Refusal{"Main", "TimeMode", "-1", "1"}, Refusal{"Main", "PlayMode", "2", "2"},
        Refusal{"Main", "PlayMode", "7", "3"}, Refusal{"List", "Show", "2", "0"},
        Refusal{"List", "Show", "1", "1"}, Refusal{"Lyrics", "Color", "3", "3"},
        Refusal{"Lyrics", "Color", "8", "0"}, Refusal{"Equalizer", "EqMode", "4", "0"},
        Refusal{"Option", "SkinScale", "3", "3"}, Refusal{"Option", "SkinScale", "4", "0"},
        Refusal{"Option", "SkinScale", "-1", "0"}, Refusal{"Option", "SkinScale", "2x", "2"},
        // Extremes taken into globals neither overflow nor crash.
        Refusal{"Lyrics", "Color", "-2147483648", "-2147483647"},
        Refusal{"Main", "PlayMode", "-2147483648", "0"}));

// The docked arrangement: an offset pair reads back as docked and is
// written as it was read; anything else is not docked and writes no key; a
// docked place read and then left writes an empty one over it.
TEST_F(SettingsTest, DockedArrangementReadsOnlyAnOffsetPair) {
    WriteIni("[Dock]\nList=322,0\nLyrics=-12, 40\nEqualizer=1,2,3\nTag=x,5\nOption=\n");
    const QString out = ReadThenWriteFresh();
    const struct {
        const char* key;
        const settings::WindowModel& model;
        bool docked;
        QPoint offset;
        const char* written;
    } cases[] = {
        {"List", options.FormList.window, true, {322, 0}, "322,0"},
        {"Lyrics", options.FormLyrics, true, {-12, 40}, "-12,40"},
        {"Equalizer", options.FormGra.window, false, {}, "<missing>"},
        {"Tag", options.FormTag, false, {}, "<missing>"},
        {"Option", options.FormOpt.window, false, {}, "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.model.docked, c.docked);
        EXPECT_EQ(QPoint(c.model.dockX, c.model.dockY), c.offset);
        EXPECT_EQ(platform::IniReadString(out, "Dock", c.key, "<missing>"), c.written);
    }
    options.FormList.window.docked = false;  // moved away from the main window
    WriteSettings(player, path);
    EXPECT_EQ(Key("Dock", "List"), "");
    EXPECT_EQ(Key("Dock", "Lyrics"), "-12,40");
}

TEST_F(SettingsTest, LyricsLineTwoSelectsNoButton) {
    WriteIni("[Option]\nLyricsLine=2\n");
    ReadSettings(player, path);
    EXPECT_EQ(player.shared().LyricsLine, 2);
    EXPECT_EQ(options.FormOpt.LineOption.selected(), 5);
}

TEST_F(SettingsTest, EqualizerEntries) {
    WriteIni(
        "[Equalizer]\n"
        "1Eq=LONG,1,2,3,4,5,6,7,8,9,10,11,12,13\n"
        "2Eq=GAP,-30,,40,0,0,-30,60,40,0,-30\n"
        "3Eq=END,5,5,5,5,5,5,5,5,5,5,\n"
        "4Eq=NOCOMMA\n"
        "5Eq=Custom,25,-25, 0, 0, 0, 0, 0, 0, 0, 0\n");
    const QString out = ReadThenWriteFresh();
    const auto& p = player.shared().EqPreset;
    EXPECT_EQ(p[1][9], 10);
    EXPECT_EQ(p[2][1], 0);
    EXPECT_EQ(p[2][2], 40);
    EXPECT_EQ(p[3][9], 5);
    EXPECT_EQ(p[4], (std::array<int32_t, 10>{}));
    EXPECT_EQ(options.FormGra.geLabel[4], "NOCOMMA");
    EXPECT_EQ(options.FormGra.VScroll[0].value(), -2);
    EXPECT_EQ(options.FormGra.VScroll[1].value(), 2);
    EXPECT_EQ(player.shared().EqBands[0], 20);
    EXPECT_EQ(player.shared().EqBands[1], -20);
    EXPECT_EQ(platform::IniReadString(out, "Equalizer", "5Eq", ""),
              "Custom, 20,-20, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(platform::IniReadString(out, "Equalizer", "1Eq", ""),
              "LONG, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");

    // Thirteen numbers: the eleventh and twelfth stay in the table.
    NumberList values{};
    SplitNumberList("1,2,3,4,5,6,7,8,9,10,11,12,13", values);
    EXPECT_EQ(values[11], 11);
    EXPECT_EQ(values[12], 12);
}

TEST_F(SettingsTest, PresetNamesTravelThroughTheNameBoxes) {
    WriteIni("[Equalizer]\n0Eq=MINE,1,1,1,1,1,1,1,1,1,1\n");
    ReadSettings(player, path);
    options.FormOpt.graText[1].setText("Heavy");
    EXPECT_EQ(options.FormGra.geLabel[1], "Heavy");
    const QString out = dir.path() + "/names.ini";
    WriteSettings(player, out);
    EXPECT_EQ(platform::IniReadString(out, "Equalizer", "0Eq", ""),
              "FLAT, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1");
    EXPECT_TRUE(platform::IniReadString(out, "Equalizer", "1Eq", "").startsWith("Heavy, 20"));
}

struct ColumnCase {
    const char* options;
    bool fileNameLayout;
    QStringList keysWritten;
};

TEST_F(SettingsTest, ColumnKeysFollowTheLayout) {
    const ColumnCase cases[] = {
        {"ListType=0\nListTypeS=0\n", true, {}},
        {"ListType=1\nListTypeS=0\n",
         false,
         {"ColumnTitle", "ColumnName", "ColumnAlbum", "ColumnTime", "ColumnFile"}},
        {"ListType=0\nListTypeS=1\n",
         false,
         {"ColumnTitle", "ColumnName", "ColumnAlbum", "ColumnFile"}},
    };
    for (const ColumnCase& c : cases) {
        WriteIni(QByteArray("[Option]\n") + c.options + "ColumnTime=55\n");
        fakes::FakeDecoder d;
        fakes::FakeMainView v;
        settings::Options o;
        player::Player p(d, mci, v, o);
        settings::InstallOptionHandlers(p);
        ReadSettings(p, path);
        EXPECT_EQ(o.FormList.PlayView[2].fileNameLayout, c.fileNameLayout) << c.options;
        if (!c.fileNameLayout) {
            EXPECT_EQ(o.FormList.PlayView[0].columnWidth[3], c.keysWritten.size() == 5 ? 55 : 0);
        }
        const QString out = dir.path() + "/columns.ini";
        QFile::remove(out);
        WriteSettings(p, out);
        QStringList written;
        for (const char* k :
             {"ColumnTitle", "ColumnName", "ColumnAlbum", "ColumnTime", "ColumnFile"}) {
            if (platform::IniReadString(out, "Option", k, "<no>") != "<no>") written << k;
        }
        EXPECT_EQ(written, c.keysWritten) << c.options;
    }
}

TEST_F(SettingsTest, ReadingRunsTheChangeHandlers) {
    WriteIni(
        "[Option]\nAnimeTime=1\nSpeanaTime=2\nLyricsTime=0\nSpeanaMode=1\nFft=2\nQuality=1\n"
        "ListType=1\n[Equalizer]\nEqMode=1\n");
    ReadSettings(player, path);
    EXPECT_EQ(player.timers().Timer3.interval(), 200);
    EXPECT_EQ(player.timers().Timer2.interval(), 50);
    EXPECT_EQ(player.timers().Timer6.interval(), 500);
    EXPECT_EQ(player.shared().AnalyzerFlags, 12);
    EXPECT_EQ(decoder.count("setFftWindow 2"), 1);
    EXPECT_EQ(decoder.count("setVbmp3Option 5,3,5,0"), 1);
    EXPECT_EQ(decoder.count("setDecodeOption 1,0,24000"), 1);
    EXPECT_EQ(decoder.count("setEqualizer on"), 1);
    EXPECT_FALSE(options.FormOpt.Check4.enabled());
    EXPECT_EQ(decoder.count("open"), 0);  // the hidden window reloads nothing
}

TEST_F(SettingsTest, OptionHandlersApplyAtOnce) {
    int lyricsTicks = 0;
    player.hooks().ticks.Lyrics = [&] { ++lyricsTicks; };
    auto& fo = options.FormOpt;
    fo.Check10.setValue(1);  // Timer6 not running: waits for its tick
    EXPECT_EQ(lyricsTicks, 0);
    fo.Check10.setValue(0);
    player.timers().Timer6.start();
    fo.Check10.setValue(1);
    EXPECT_EQ(lyricsTicks, 1);

    fo.Check2.setValue(1);
    fo.FftOption.select(3);
    EXPECT_EQ(player.shared().AnalyzerFlags, 13);
    fo.Check2.setValue(0);
    EXPECT_EQ(player.shared().AnalyzerFlags, 3);
    EXPECT_FALSE(player.timers().Timer2.isActive());

    player.state().PitchMode = player::kPitchHigh;
    fo.HScroll2.setValue(150);
    fo.HScroll3.setValue(50);  // not its mode: only kept
    EXPECT_EQ(decoder.calls.filter("setPitch"), QStringList({"setPitch 150"}));
    fo.HScroll2.scrollTo(160);  // dragging the thumb changes no pitch
    EXPECT_EQ(decoder.count("setPitch"), 1);

    options.FormGra.Check4.setValue(1);
    options.FormGra.VScroll[3].setValue(-5);
    EXPECT_EQ(player.shared().EqBands[3], 50);
    EXPECT_EQ(decoder.calls.filter("setEqualizer"),
              QStringList({"setEqualizer on", "setEqualizer on"}));
}

TEST_F(SettingsTest, QualityChangeReloadsAPlayingMp3Stopped) {
    const QString mp3 = dir.path() + "/q.mp3";
    QFile(mp3).open(QIODevice::WriteOnly);
    decoder.tracks[mp3] = {};
    view.shown = true;
    player.state().CurrentFile = mp3;
    player.LoadTrack();
    player.PlayTrack();
    ASSERT_EQ(player.state().PlayState, player::kPlaying);
    bool eqEnabled = true;
    QObject::connect(&player, &player::Player::menuEnabledChanged, [&](int i, bool on) {
        if (i == 11) eqEnabled = on;
    });
    options.FormOpt.hukaOption.select(1);
    EXPECT_EQ(player.state().PlayState, player::kStopped);
    EXPECT_EQ(player.state().TrackFromList, 0);
    EXPECT_EQ(decoder.count("open " + mp3), 2);
    EXPECT_FALSE(eqEnabled);
    EXPECT_EQ(view.labels[6], "STOP");
}

// The ReplayGain option: read from the file through the controls' rules,
// handed to the decoder at once (a playing decoder file reloads), before
// every open, and written back.
TEST_F(SettingsTest, ReplayGainOptionReachesTheDecoder) {
    WriteIni("[Option]\nReplayGain=2\nReplayGainPreamp=-3\nReplayGainFallback=13\n");
    ReadSettings(player, path);
    auto& fo = options.FormOpt;
    EXPECT_EQ(fo.GainOption.selected(), 2);
    EXPECT_EQ(fo.GainPreamp.value(), -3);
    EXPECT_EQ(fo.GainFallback.value(), 0);  // beyond +12 dB: refused
    EXPECT_EQ(decoder.replayGain, (std::array<int32_t, 3>{2, -30, 0}));

    const QString flac = dir.path() + "/g.flac";
    QFile(flac).open(QIODevice::WriteOnly);
    decoder.tracks[flac] = {};
    decoder.replayGain = {};
    player.state().CurrentFile = flac;
    player.LoadTrack();
    EXPECT_EQ(decoder.replayGain, (std::array<int32_t, 3>{2, -30, 0}));  // before the open
    player.PlayTrack();
    ASSERT_EQ(player.state().PlayState, player::kPlaying);
    const int reloads = decoder.count("reload");
    fo.GainFallback.setValue(-6);
    EXPECT_EQ(decoder.replayGain, (std::array<int32_t, 3>{2, -30, -60}));
    EXPECT_EQ(decoder.count("reload"), reloads + 1);  // heard at once
    fo.GainOption.select(0);
    EXPECT_EQ(decoder.replayGain[0], 0);

    WriteSettings(player, path);
    EXPECT_EQ(Key("Option", "ReplayGain"), "0");
    EXPECT_EQ(Key("Option", "ReplayGainPreamp"), "-3");
    EXPECT_EQ(Key("Option", "ReplayGainFallback"), "-6");
}

// Path values come back up to 4096 bytes (a remembered file of a long
// path is not lost at the next start); other strings keep 127.
TEST_F(SettingsTest, LongStringsComeBackAtTheirWidth) {
    const QString longPath =
        "/音楽/" + QString(60, QChar(0x66f2)) + '/' + QString(30, 'a') + ".mp3";
    ASSERT_GT(longPath.toUtf8().size(), 200);
    const QString tooLong = '/' + QString(4200, 'p');
    struct Case {
        const char* section;
        const char* key;
        std::function<QString()> value;
    };
    const Case paths[] = {
        {"Main", "FileName", [&] { return player.state().CurrentFile; }},
        {"Main", "SkinName", [&] { return player.shared().SkinName; }},
        {"Option", "CurDir", [&] { return player.shared().CurDir; }},
        {"Option", "LyricsDir", [&] { return options.FormOpt.LyricsDir.text(); }},
        {"Option", "BmpDir", [&] { return options.FormOpt.BmpDir.text(); }},
    };
    for (const Case& c : paths) {
        for (const QString& stored : {longPath, tooLong}) {
            WriteIni(QByteArray("[") + c.section + "]\n" + c.key + "=" + stored.toUtf8() + "\n");
            const QString out = ReadThenWriteFresh();
            const QString expected = stored == longPath ? longPath : tooLong.left(4096);
            EXPECT_EQ(c.value(), expected) << c.key << ' ' << stored.size();
            EXPECT_EQ(platform::IniReadString(out, c.section, c.key, "", platform::kIniPathBytes),
                      expected)
                << c.key;
        }
    }
    const QByteArray longText = QByteArray(150, 'a');
    WriteIni("[Option]\nReNameS=" + longText + "\n[Lyrics]\nFont=" + longText + "\n");
    ReadSettings(player, path);
    EXPECT_EQ(options.FormOpt.Text1.text(), QString(127, 'a'));
    EXPECT_EQ(options.FormOpt.fontLabel.text(), QString(127, 'a'));
}

TEST_F(SettingsTest, ShutDownReplacesTheFileOnceAndKeepsOtherLines) {
    WriteIni("; mine\n[Main]\nX=15\nExtra=kept\n\n[Mine]\nA=1\n");
    ReadSettings(player, path);
    static int saves = 0;
    saves = 0;
    platform::SetProfileWriteHookForTest([] { ++saves; });
    WriteSettings(player, path);
    platform::SetProfileWriteHookForTest(nullptr);
    EXPECT_EQ(saves, 1);
    const QStringList lines = Lines();
    EXPECT_EQ(lines.mid(0, 4), QStringList({"; mine", "[Main]", "X=15", "Extra=kept"}));
    EXPECT_EQ(lines.indexOf("[Mine]") + 1, lines.indexOf("A=1"));
    EXPECT_EQ(lines.indexOf("[List]"), lines.indexOf("A=1") + 1);  // new sections at the end
    EXPECT_EQ(Key("Main", "PlayMode"), "0");
}

// The messages logged while a call runs.
QStringList Logged(const std::function<void()>& work) {
    static QStringList* sink = nullptr;
    QStringList messages;
    sink = &messages;
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { *sink << m; });
    work();
    qInstallMessageHandler(old);
    return messages;
}

TEST_F(SettingsTest, UnwritableFileLosesNothingElse) {
    // A full disk: the replace fails, the old file stays whole, the failure is logged.
    const QByteArray old = "[Main]\nX=15\nFileName=/old.mp3\n[Mine]\nA=1\n";
    WriteIni(old);
    ReadSettings(player, path);
    player.state().CurrentFile = "/new.mp3";
    QStringList logged;
    {
        testing::FileSizeLimit limit(256);
        logged = Logged([&] { WriteSettings(player, path); });
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("settings: cannot write " + path)) << logged[0].toStdString();

    // No folder to write into, and a folder where the file should be.
    const QString underFile = testing::PathUnderARegularFile(dir.path());
    logged = Logged([&] { WriteSettings(player, underFile); });
    EXPECT_EQ(logged, QStringList("settings: cannot write " + underFile));
    const QString folder = dir.path() + "/Quorvex.ini.d";
    QDir().mkpath(folder);
    ReadSettings(player, folder);
    logged = Logged([&] { WriteSettings(player, folder); });
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("settings: cannot ")) << logged[0].toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(SettingsTest, FailuresAreWarnedInTheSettingsCategoryAndNormalUseIsQuiet) {
    {
        LogCapture log;
        ReadSettings(player, path);  // no file yet
        WriteSettings(player, path);
        ReadSettings(player, path);
        WriteSettings(player, path);
        EXPECT_EQ(log.warnings(), QStringList());
    }
    LogCapture log;
    WriteSettings(player, testing::PathUnderARegularFile(dir.path()));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].type, QtWarningMsg);
    EXPECT_EQ(log.messages()[0].category, "quorvex.settings");
}

TEST_F(SettingsTest, OutputDeviceReachesBothEnginesAndRoundTrips) {
    // Read: both engines open later tracks on it.
    WriteIni("[Option]\nOutputDevice=pulse:second\n");
    const QString written = ReadThenWriteFresh();
    EXPECT_EQ(options.FormOpt.OutputDevice.text(), "pulse:second");
    EXPECT_EQ(decoder.outputDevice, "pulse:second");
    EXPECT_EQ(mci.outputDevice, "pulse:second");
    EXPECT_EQ(platform::IniReadString(written, "Option", "OutputDevice", "<missing>"), "pulse:second");

    // Back to automatic: written as an empty value over the old one, so
    // the next start does not take the old device up again.
    options.FormOpt.OutputDevice.setText({});
    EXPECT_EQ(decoder.outputDevice, "");
    EXPECT_EQ(mci.outputDevice, "");
    WriteSettings(player, path);
    EXPECT_EQ(Key("Option", "OutputDevice"), "");
    settings::Options again;
    fakes::FakeDecoder d2;
    fakes::FakeMediaControl m2;
    player::Player p2(d2, m2, view, again);
    settings::InstallOptionHandlers(p2);
    d2.outputDevice = m2.outputDevice = "untouched";
    ReadSettings(p2, path);
    EXPECT_EQ(again.FormOpt.OutputDevice.text(), "");
    EXPECT_EQ(d2.outputDevice, "untouched") << "automatic is the engines' own default: nothing to set";
}

}  // namespace
}  // namespace quorvex::testing
