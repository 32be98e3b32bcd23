#include "settings/settings_keys.h"

#include <QFileInfo>
#include <QPoint>

#include "platform/program_folder.h"
#include "player/number_format.h"
#include "player/player.h"

namespace quorvex::settings {

namespace {

using player::Player;
using Table = std::vector<SettingsKey>;
using ReadNumber = void (*)(Reading&, int32_t);
using WriteNumber = int64_t (*)(Player&);

// The options as constructed, never changed: the controls' and windows'
// defaults.
Options& Defaults() {
    static Options o;
    return o;
}

// The bands of the presets 0..4 before any file (the Custom entry 5 is flat).
const int32_t kPresetBands[5][10] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {20, 50, 0, -20, 30, 10, -20, 50, 30, 10},
                                     {-30, 0, 40, 0, 0, -30, 60, 40, 0, -30},
                                     {-20, -40, 0, 0, -20, 40, 50, 10, 40, 20},
                                     {-70, -20, -30, 40, -20, 30, -30, 0, -50, -70}};
const char* const kEqKeys[6] = {"0Eq", "1Eq", "2Eq", "3Eq", "4Eq", "5Eq"};
const char* const kColumnKeys[5] = {"ColumnTitle", "ColumnName", "ColumnAlbum", "ColumnTime",
                                    "ColumnFile"};

SettingsKey Number(const char* section, const char* key, int32_t def, ReadNumber read,
                   WriteNumber write) {
    return {section,
            key,
            Width::Number,
            {def, {}},
            nullptr,
            [read](Reading& r, const Stored& v) { read(r, v.number); },
            [write](Player& p) -> std::optional<QString> { return QString::number(write(p)); }};
}

SettingsKey Text(const char* section, const char* key, Width width, QString def,
                 QString& (*field)(Player&)) {
    return {section,
            key,
            width,
            {0, std::move(def)},
            nullptr,
            [field](Reading& r, const Stored& v) { field(r.player) = v.text; },
            [field](Player& p) -> std::optional<QString> { return field(p); }};
}

// A control: its value read into it through the control's own rules (a
// refused value leaves it as it was), written from it.
int32_t ValueOf(const CheckBox& c) { return c.value(); }
int32_t ValueOf(const ScrollBar& c) { return c.value(); }
int32_t ValueOf(const OptionGroup& c) { return c.selected(); }
void Set(CheckBox& c, int32_t v) { c.setValue(v); }
void Set(ScrollBar& c, int32_t v) { c.setValue(v); }
void Set(OptionGroup& c, int32_t v) { c.select(v); }

template <typename C>
SettingsKey Control(const char* section, const char* key, C& (*at)(Options&)) {
    return {section,
            key,
            Width::Number,
            {ValueOf(at(Defaults())), {}},
            nullptr,
            [at](Reading& r, const Stored& v) { Set(at(r.player.options()), v.number); },
            [at](Player& p) -> std::optional<QString> {
                return QString::number(ValueOf(at(p.options())));
            }};
}

SettingsKey Control(const char* section, const char* key, Width width, TextBox& (*at)(Options&)) {
    return {section,
            key,
            width,
            {0, at(Defaults()).text()},
            nullptr,
            [at](Reading& r, const Stored& v) { at(r.player.options()).setText(v.text); },
            [at](Player& p) -> std::optional<QString> { return at(p.options()).text(); }};
}

template <auto Member>
auto& Form(Options& o) {
    return o.FormOpt.*Member;
}

// A window's place (and size when named) in twips.
void AddWindow(Table& t, const char* section, WindowModel& (*at)(Options&),
               const char* width = nullptr, const char* height = nullptr) {
    const std::pair<const char*, int32_t WindowModel::*> fields[4] = {
        {"X", &WindowModel::left},
        {"Y", &WindowModel::top},
        {width, &WindowModel::width},
        {height, &WindowModel::height}};
    for (const auto& [key, field] : fields) {
        if (!key) continue;
        t.push_back({section,
                     key,
                     Width::Number,
                     {at(Defaults()).*field, {}},
                     nullptr,
                     [at, field = field](Reading& r, const Stored& v) {
                         at(r.player.options()).*field = v.number;
                     },
                     [at, field = field](Player& p) -> std::optional<QString> {
                         return QString::number(at(p.options()).*field);
                     }});
    }
}

QPoint TwipsToPixels(int32_t x, int32_t y) { return {x / kTwipsPerPixel, y / kTwipsPerPixel}; }

void AddMain(Table& t) {
    t.push_back(Number(
        "Main", "X", 0, [](Reading& r, int32_t v) { r.mainX = v; },
        [](Player& p) { return int64_t{p.view().windowPosition().x()} * kTwipsPerPixel; }));
    t.push_back(Number(
        "Main", "Y", 0,
        [](Reading& r, int32_t v) { r.player.view().moveWindow(TwipsToPixels(r.mainX, v)); },
        [](Player& p) { return int64_t{p.view().windowPosition().y()} * kTwipsPerPixel; }));
    // Stored as it is, read minus one and stepped once.
    t.push_back(Number(
        "Main", "PlayMode", 0,
        [](Reading& r, int32_t v) {
            r.player.state().PlayMode = static_cast<int16_t>(int64_t{v} - 1);
            r.player.StepPlayMode();
        },
        [](Player& p) -> int64_t { return p.state().PlayMode; }));
    t.push_back(Number(
        "Main", "ViewType", 0,
        [](Reading& r, int32_t v) { r.player.shared().ViewType = static_cast<int16_t>(v); },
        [](Player& p) -> int64_t { return p.shared().ViewType; }));
    t.push_back(Text("Main", "FileName", Width::Path, {},
                     [](Player& p) -> QString& { return p.state().CurrentFile; }));
    t.push_back(Text("Main", "SkinName", Width::Path, {},
                     [](Player& p) -> QString& { return p.shared().SkinName; }));
    // Read as the other mode, then switched over.
    t.push_back(Number(
        "Main", "TitleMode", 0,
        [](Reading& r, int32_t v) {
            r.player.shared().TitleMode = v == 0 ? 1 : 0;
            r.player.SwapTitleLines();
        },
        [](Player& p) -> int64_t { return p.shared().TitleMode; }));
    t.push_back(Number(
        "Main", "TimeMode", 0,
        [](Reading& r, int32_t v) {
            r.player.shared().TimeMode = v == 0 ? 1 : 0;
            r.player.FlipTimeMode();
        },
        [](Player& p) -> int64_t { return p.shared().TimeMode; }));
}

void AddList(Table& t) {
    AddWindow(
        t, "List", [](Options& o) -> WindowModel& { return o.FormList.window; }, "SX", "SY");
    t.push_back(Number(
        "List", "Show", 0,
        [](Reading& r, int32_t v) { r.player.shared().ListWindowShown = v == 1; },
        [](Player& p) -> int64_t { return p.shared().ListWindowShown ? 1 : 0; }));
}

// Column widths: read into every view (ApplyListLayout then sets the
// file-name layout); written only in the tag layout, from the view of the
// current list (a list number outside 0..2 names no view: none written),
// ColumnTime only without the standard-format estimate.
void AddColumns(Table& t) {
    for (int i = 0; i < 5; ++i) {
        const auto def = static_cast<int32_t>(Defaults().FormList.PlayView[0].columnWidth[i]);
        t.push_back({"Option",
                     kColumnKeys[i],
                     Width::Number,
                     {def, {}},
                     nullptr,
                     [i](Reading& r, const Stored& v) {
                         for (PlayViewLayout& view : r.player.options().FormList.PlayView) {
                             view.columnWidth[i] = v.number;
                         }
                     },
                     [i](Player& p) -> std::optional<QString> {
                         const bool estimate = p.options().FormOpt.Check4.ticked();
                         const int no = p.state().CurrentListNo;
                         if ((p.shared().ListType == 0 && !estimate) || no < 0 || no > 2 ||
                             (i == 3 && estimate)) {
                             return std::nullopt;
                         }
                         const double w = p.options().FormList.PlayView[no].columnWidth[i];
                         return QString::number(static_cast<int64_t>(w));
                     }});
    }
}

void AddOptions(Table& t) {
    AddColumns(t);
    t.push_back(Number(
        "Option", "ListNo", 0,
        [](Reading& r, int32_t v) { r.player.state().CurrentListNo = static_cast<int16_t>(v); },
        [](Player& p) -> int64_t { return p.state().CurrentListNo; }));
    // The folder browser starts in CurDir when it is a folder.
    SettingsKey curDir = Text("Option", "CurDir", Width::Path, {},
                              [](Player& p) -> QString& { return p.shared().CurDir; });
    curDir.defaultNow = platform::ProgramFolder;
    curDir.read = [](Reading& r, const Stored& v) {
        r.player.shared().CurDir = v.text;
        if (!v.text.isEmpty() && QFileInfo(v.text).isDir()) {
            r.player.options().FormList.browserFolder = v.text;
        }
    };
    t.push_back(std::move(curDir));
    t.push_back(Text("Option", "defCdDrv", Width::Text, {},
                     [](Player& p) -> QString& { return p.shared().CdDriveLetter; }));
    AddWindow(t, "Option", [](Options& o) -> WindowModel& { return o.FormOpt.window; });
    t.push_back(Control("Option", "AnimeMode", Form<&OptionsWindow::Check1>));
    t.push_back(Control("Option", "AnimeTime", Form<&OptionsWindow::HScroll7>));
    t.push_back(Control("Option", "SpeanaMode", Form<&OptionsWindow::Check2>));
    t.push_back(Control("Option", "SpeanaTime", Form<&OptionsWindow::HScroll5>));
    // Stored twice the slider's value.
    t.push_back(Number(
        "Option", "SpeanaIntro", 2 * Defaults().FormOpt.HScroll1.value(),
        [](Reading& r, int32_t v) {
            r.player.options().FormOpt.HScroll1.setValue(static_cast<int32_t>(DivTrunc(v, 2)));
        },
        [](Player& p) { return int64_t{2} * p.options().FormOpt.HScroll1.value(); }));
    t.push_back(Control("Option", "Fft", Form<&OptionsWindow::FftOption>));
    t.push_back(Control("Option", "Quality", Form<&OptionsWindow::hukaOption>));
    t.push_back(Control("Option", "HiPitch", Form<&OptionsWindow::HScroll2>));
    t.push_back(Control("Option", "LowPitch", Form<&OptionsWindow::HScroll3>));
    t.push_back(Control("Option", "IntroPlay", Form<&OptionsWindow::Check5>));
    t.push_back(Control("Option", "IntroTime", Form<&OptionsWindow::HScroll4>));
    t.push_back(Control("Option", "Volume", Form<&OptionsWindow::VolOption>));
    t.push_back(Control("Option", "DispLyrics", Form<&OptionsWindow::Check8>));
    t.push_back(Control("Option", "LyricsSelf", Form<&OptionsWindow::Check11>));
    t.push_back(Control("Option", "LyricsTime", Form<&OptionsWindow::HScroll6>));
    // Kept as read even when no button has that number.
    t.push_back(Number(
        "Option", "LyricsLine", Defaults().FormOpt.LineOption.selected(),
        [](Reading& r, int32_t v) {
            r.player.shared().LyricsLine = static_cast<int16_t>(v);
            r.player.options().FormOpt.LineOption.select(v);
        },
        [](Player& p) -> int64_t { return p.shared().LyricsLine; }));
    t.push_back(Control("Lyrics", "Font", Width::Text, Form<&OptionsWindow::fontLabel>));
    t.push_back(Control("Option", "LyricsMain", Form<&OptionsWindow::Check9>));
    t.push_back(Control("Option", "TimeTag", Form<&OptionsWindow::Check10>));
    t.push_back(Control("Option", "LyricsDir", Width::Path, Form<&OptionsWindow::LyricsDir>));
    t.push_back(Control("Option", "BmpDir", Width::Path, Form<&OptionsWindow::BmpDir>));
    t.push_back(Control("Option", "PanelMode", Form<&OptionsWindow::Check7>));
    t.push_back(Control("Option", "ReName", Form<&OptionsWindow::Check3>));
    t.push_back(Control("Option", "ReNameS", Width::Text, Form<&OptionsWindow::Text1>));
    // The list type in use until the next start, and its check box.
    t.push_back(Number(
        "Option", "ListType", Defaults().FormOpt.Check14.value(),
        [](Reading& r, int32_t v) {
            r.player.shared().ListType = static_cast<int16_t>(v);
            r.player.options().FormOpt.Check14.setValue(r.player.shared().ListType);
        },
        [](Player& p) -> int64_t { return p.options().FormOpt.Check14.value(); }));
    t.push_back(Control("Option", "ListTypeS", Form<&OptionsWindow::Check4>));
    t.push_back(Control("Option", "DelList", Form<&OptionsWindow::Check6>));
    t.push_back(Number(
        "Option", "SkinScale", Defaults().FormOpt.ScaleOption.selected(),
        [](Reading& r, int32_t v) {
            r.player.options().FormOpt.ScaleOption.select(ScaleSetting(v));
        },
        [](Player& p) -> int64_t { return p.options().FormOpt.ScaleOption.selected(); }));
}

QString PresetEntry(const QString& name, const int32_t (&bands)[10]) {
    QString entry = name;
    for (int32_t b : bands) entry += ',' + QString::number(b);
    return entry;
}

// "name,b1,...,b10": presets 0..4 (the names of 1..4 in the name boxes),
// then the sliders' bands as entry 5, "Custom". An entry without a comma
// is a name only: all bands 0.
void AddEqualizer(Table& t) {
    AddWindow(t, "Equalizer", [](Options& o) -> WindowModel& { return o.FormGra.window; });
    for (int i = 0; i <= 5; ++i) {
        static const int32_t kFlat[10] = {};
        const QString def = PresetEntry(Defaults().FormGra.geLabel[i <= 4 ? i : 0],
                                        i <= 4 ? kPresetBands[i] : kFlat);
        t.push_back({"Equalizer",
                     kEqKeys[i],
                     Width::Text,
                     {0, def},
                     nullptr,
                     [i](Reading& r, const Stored& v) {
                         const int comma = v.text.indexOf(',');
                         if (comma < 0) {
                             r.bands.fill(0);
                         } else {
                             SplitNumberList(v.text.mid(comma + 1), r.bands);
                         }
                         Options& opt = r.player.options();
                         if (i >= 1 && i <= 4) {
                             opt.FormOpt.graText[i].setText(
                                 (comma < 0 ? v.text : v.text.left(comma)).trimmed());
                         }
                         for (int j = 0; j < 10; ++j) {
                             if (i <= 4) {
                                 r.player.shared().EqPreset[i][j] = r.bands[j + 1];
                             } else {
                                 opt.FormGra.VScroll[j].setValue(
                                     -static_cast<int32_t>(DivTrunc(r.bands[j + 1], 10)));
                             }
                         }
                     },
                     [i](Player& p) -> std::optional<QString> {
                         const EqualizerWindow& gra = p.options().FormGra;
                         QString entry =
                             i <= 4 ? gra.geLabel[i].trimmed() : QStringLiteral("Custom");
                         for (int j = 0; j < 10; ++j) {
                             const int64_t v = i <= 4 ? int64_t{p.shared().EqPreset[i][j]}
                                                      : -10 * int64_t{gra.VScroll[j].value()};
                             entry += ',' + NumberText(v);
                         }
                         return entry;
                     }});
    }
    t.push_back(Control(
        "Equalizer", "EqMode", +[](Options& o) -> CheckBox& { return o.FormGra.Check4; }));
}

void AddLyricsAndTag(Table& t) {
    AddWindow(
        t, "Lyrics", [](Options& o) -> WindowModel& { return o.FormLyrics; }, "W", "H");
    // Stored minus one, then stepped once (the lowest number stays as it is
    // rather than wrapping round).
    t.push_back(Number(
        "Lyrics", "Color", 0,
        [](Reading& r, int32_t v) {
            auto& sh = r.player.shared();
            sh.LyricsColor[0] = v == INT32_MIN ? v : v - 1;
            if (r.hooks.StepLyricsColors) {
                r.hooks.StepLyricsColors();
            } else {
                sh.LyricsColor[0] = sh.LyricsColor[0] >= 7 ? 0 : sh.LyricsColor[0] + 1;
            }
        },
        [](Player& p) -> int64_t { return p.shared().LyricsColor[0]; }));
    AddWindow(t, "Tag", [](Options& o) -> WindowModel& { return o.FormTag; });
}

// The output device, after every earlier key.
void AddOutputDevice(Table& t) {
    t.push_back(Control("Option", "OutputDevice", Width::Path, Form<&OptionsWindow::OutputDevice>));
}

void AddReplayGain(Table& t) {
    t.push_back(Control("Option", "ReplayGain", Form<&OptionsWindow::GainOption>));
    t.push_back(Control("Option", "ReplayGainPreamp", Form<&OptionsWindow::GainPreamp>));
    t.push_back(Control("Option", "ReplayGainFallback", Form<&OptionsWindow::GainFallback>));
}

// The docked arrangement: per window "x,y", the frame's offset in pixels
// from the main window's frame; empty (or anything else) when not docked.
// A window not docked writes no key, or an empty one over a docked place.
void AddDocking(Table& t) {
    const std::pair<const char*, WindowModel& (*)(Options&)> windows[] = {
        {"List", [](Options& o) -> WindowModel& { return o.FormList.window; }},
        {"Lyrics", [](Options& o) -> WindowModel& { return o.FormLyrics; }},
        {"Equalizer", [](Options& o) -> WindowModel& { return o.FormGra.window; }},
        {"Tag", [](Options& o) -> WindowModel& { return o.FormTag; }},
        {"Option", [](Options& o) -> WindowModel& { return o.FormOpt.window; }},
    };
    for (const auto& [key, at] : windows) {
        t.push_back({"Dock",
                     key,
                     Width::Text,
                     {0, {}},
                     nullptr,
                     [at = at](Reading& r, const Stored& v) {
                         WindowModel& g = at(r.player.options());
                         const QStringList parts = v.text.split(',');
                         bool okX = false, okY = false;
                         const int x = parts.size() == 2 ? parts[0].trimmed().toInt(&okX) : 0;
                         const int y = parts.size() == 2 ? parts[1].trimmed().toInt(&okY) : 0;
                         g.docked = g.dockRead = okX && okY;
                         g.dockX = g.docked ? x : 0;
                         g.dockY = g.docked ? y : 0;
                     },
                     [at = at](Player& p) -> std::optional<QString> {
                         const WindowModel& g = at(p.options());
                         if (!g.docked) {
                             if (!g.dockRead) return std::nullopt;
                             return QString();
                         }
                         return QStringLiteral("%1,%2").arg(g.dockX).arg(g.dockY);
                     }});
    }
}

Table Build() {
    Table t;
    AddMain(t);
    AddList(t);
    AddOptions(t);
    AddEqualizer(t);
    AddLyricsAndTag(t);
    AddOutputDevice(t);
    AddReplayGain(t);
    AddDocking(t);
    return t;
}

}  // namespace

const std::vector<SettingsKey>& SettingsKeys() {
    static const Table table = Build();
    return table;
}

int ScaleSetting(int32_t stored) { return stored >= 0 && stored <= kMaxScale ? stored : 0; }

void ApplyListLayout(Player& p) {
    auto& opt = p.options();
    const bool estimate = opt.FormOpt.Check4.ticked();
    const bool fileNameLayout = p.shared().ListType == 0 && !estimate;
    for (int k = 0; k < 3; ++k) {
        PlayViewLayout& view = opt.FormList.PlayView[k];
        view.fileNameLayout = fileNameLayout;
        if (fileNameLayout) {
            view.columnWidth = {0, 0, 0, 0, 9000};
        } else if (estimate) {
            view.columnWidth[3] = 0;
        }
        p.state().ListPos[k] = -1;
    }
    opt.FormList.sortMenuVisible = p.shared().ListType != 0
                                       ? std::array<bool, 4>{true, true, true, false}
                                       : std::array<bool, 4>{false, false, false, true};
}

}  // namespace quorvex::settings
