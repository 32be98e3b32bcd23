#include "settings/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <cstdint>

#include "platform/profile.h"
#include "platform/program_folder.h"
#include "player/number_format.h"
#include "player/player.h"
#include "settings/split_number_list.h"

namespace quorvex::settings {

namespace {

const char* const kEqDefaults[6] = {"FLAT,0,0,0,0,0,0,0,0,0,0",
                                    "ROCK,20,50,0,-20,30,10,-20,50,30,10",
                                    "POPS,-30,0,40,0,0,-30,60,40,0,-30",
                                    "LIGHT,-20,-40,0,0,-20,40,50,10,40,20",
                                    "BGM,-70,-20,-30,40,-20,30,-30,0,-50,-70",
                                    "FLAT,0,0,0,0,0,0,0,0,0,0"};

// The file read once at start. Paths are read up to kIniPathBytes; every
// other string keeps the usual width.
struct Ini {
    platform::IniFile file;
    explicit Ini(const QString& path) {
        if (!file.load(path)) qWarning("settings: cannot read %s; defaults used", qPrintable(path));
    }
    int32_t Int(const char* section, const char* key, int32_t def) const {
        return file.readInt(QLatin1String(section), QLatin1String(key), def);
    }
    QString Str(const char* section, const char* key, const QString& def) const {
        return file.readString(QLatin1String(section), QLatin1String(key), def);
    }
    QString Path(const char* section, const char* key, const QString& def) const {
        return file.readString(QLatin1String(section), QLatin1String(key), def,
                               platform::kIniPathBytes);
    }
};

// The keys written at exit, collected in their order and written with one
// replace of the file.
struct IniOut {
    platform::IniFile file;
    void Put(const char* section, const char* key, const QString& value) {
        file.setString(QLatin1String(section), QLatin1String(key), value);
    }
    void Put(const char* section, const char* key, int64_t value) {
        Put(section, key, QString::number(value));
    }
};

QPoint TwipsToPixels(int32_t x, int32_t y) { return {x / kTwipsPerPixel, y / kTwipsPerPixel}; }

void ApplyColumnLayout(player::Player& p, const Ini& ini) {
    auto& opt = p.options();
    const bool fileNameLayout = p.shared().ListType == 0 && !opt.FormOpt.Check4.ticked();
    for (int k = 0; k < 3; ++k) {
        PlayViewLayout& view = opt.FormList.PlayView[k];
        view.fileNameLayout = fileNameLayout;
        if (fileNameLayout) {
            view.columnWidth = {0, 0, 0, 0, 9000};
        } else {
            view.columnWidth[0] = ini.Int("Option", "ColumnTitle", 162);
            view.columnWidth[1] = ini.Int("Option", "ColumnName", 113);
            view.columnWidth[2] = ini.Int("Option", "ColumnAlbum", 162);
            view.columnWidth[3] =
                opt.FormOpt.Check4.ticked() ? 0 : ini.Int("Option", "ColumnTime", 40);
            view.columnWidth[4] = ini.Int("Option", "ColumnFile", 300);
        }
        p.state().ListPos[k] = -1;
    }
}

void ReadEqualizer(player::Player& p, const Ini& ini) {
    auto& opt = p.options();
    NumberList values{};
    for (int i = 0; i <= 5; ++i) {
        const QByteArray key = QByteArray::number(i) + "Eq";
        const QString entry = ini.Str("Equalizer", key.constData(), QLatin1String(kEqDefaults[i]));
        const int comma = entry.indexOf(',');
        // An entry without a comma is a name only: all bands 0.
        const QString name = comma < 0 ? entry : entry.left(comma);
        if (comma < 0) {
            values.fill(0);
        } else {
            SplitNumberList(entry.mid(comma + 1), values);
        }
        for (int j = 0; j < 10; ++j) {
            if (i <= 4) {
                if (i >= 1) opt.FormOpt.graText[i].setText(name.trimmed());
                p.shared().EqPreset[i][j] = values[j + 1];
            } else {
                opt.FormGra.VScroll[j].setValue(
                    -static_cast<int32_t>(DivTrunc(values[j + 1], 10)));
            }
        }
    }
}

}  // namespace

QString SettingsPath() { return platform::WritableFile(QStringLiteral("Quorvex.ini")); }

int ReadScaleSetting(const platform::IniFile& ini) {
    const int32_t scale = ini.readInt(QStringLiteral("Option"), QStringLiteral("SkinScale"), 0);
    return scale >= 0 && scale <= kMaxScale ? scale : 0;
}

int ReadScaleSetting(const QString& path) {
    platform::IniFile ini;
    return ini.load(path) ? ReadScaleSetting(ini) : 0;
}

void ReadSettings(player::Player& p, const QString& path, const SettingsHooks& hooks) {
    const Ini ini{path};
    auto& st = p.state();
    auto& sh = p.shared();
    auto& opt = p.options();
    auto& fo = opt.FormOpt;

    // Main.
    p.view().moveWindow(TwipsToPixels(ini.Int("Main", "X", 0), ini.Int("Main", "Y", 0)));
    st.PlayMode = static_cast<int16_t>(int64_t{ini.Int("Main", "PlayMode", 0)} - 1);
    p.StepPlayMode();
    sh.ViewType = static_cast<int16_t>(ini.Int("Main", "ViewType", 0));
    st.CurrentFile = ini.Path("Main", "FileName", QString());
    sh.SkinName = ini.Path("Main", "SkinName", QString());
    sh.TitleMode = ini.Int("Main", "TitleMode", 0) == 0 ? 1 : 0;
    p.SwapTitleLines();
    sh.TimeMode = ini.Int("Main", "TimeMode", 0) == 0 ? 1 : 0;
    p.FlipTimeMode();

    // List.
    WindowModel& list = opt.FormList.window;
    list.left = ini.Int("List", "X", 0);
    list.top = ini.Int("List", "Y", 0);
    list.width = ini.Int("List", "SX", 5175);
    list.height = ini.Int("List", "SY", 6015);
    sh.ListWindowShown = ini.Int("List", "Show", 0) == 1;

    // Option: list layout, list number, folders.
    sh.ListType = static_cast<int16_t>(ini.Int("Option", "ListType", 0));
    fo.Check14.setValue(sh.ListType);
    fo.Check4.setValue(ini.Int("Option", "ListTypeS", 0));
    ApplyColumnLayout(p, ini);
    opt.FormList.sortMenuVisible = sh.ListType != 0
                                       ? std::array<bool, 4>{true, true, true, false}
                                       : std::array<bool, 4>{false, false, false, true};
    st.CurrentListNo = static_cast<int16_t>(ini.Int("Option", "ListNo", 0));
    sh.CurDir = ini.Path("Option", "CurDir", platform::ProgramFolder());
    if (!sh.CurDir.isEmpty() && QFileInfo(sh.CurDir).isDir()) {
        opt.FormList.browserFolder = sh.CurDir;
    }
    sh.CdDriveLetter = ini.Str("Option", "defCdDrv", QString());
    fo.window.left = ini.Int("Option", "X", 0);
    fo.window.top = ini.Int("Option", "Y", 0);

    // Option: the controls, in the order of the table.
    fo.Check1.setValue(ini.Int("Option", "AnimeMode", 0));
    fo.HScroll7.setValue(ini.Int("Option", "AnimeTime", 0));
    fo.Check2.setValue(ini.Int("Option", "SpeanaMode", 0));
    fo.HScroll5.setValue(ini.Int("Option", "SpeanaTime", 0));
    fo.HScroll1.setValue(static_cast<int32_t>(DivTrunc(ini.Int("Option", "SpeanaIntro", 0), 2)));
    fo.FftOption.select(ini.Int("Option", "Fft", 0));
    fo.hukaOption.select(ini.Int("Option", "Quality", 0));
    fo.HScroll2.setValue(ini.Int("Option", "HiPitch", 130));
    fo.HScroll3.setValue(ini.Int("Option", "LowPitch", 80));
    fo.Check5.setValue(ini.Int("Option", "IntroPlay", 0));
    fo.HScroll4.setValue(ini.Int("Option", "IntroTime", 10));
    fo.VolOption.select(ini.Int("Option", "Volume", 0));
    fo.Check8.setValue(ini.Int("Option", "DispLyrics", 1));
    fo.Check11.setValue(ini.Int("Option", "LyricsSelf", 0));
    fo.HScroll6.setValue(ini.Int("Option", "LyricsTime", 1));
    const int32_t line = ini.Int("Option", "LyricsLine", 5);
    sh.LyricsLine = static_cast<int16_t>(line);
    fo.LineOption.select(line);
    fo.fontLabel.setText(ini.Str("Lyrics", "Font", QStringLiteral("ＭＳ Ｐゴシック")));
    fo.Check9.setValue(ini.Int("Option", "LyricsMain", 0));
    fo.Check10.setValue(ini.Int("Option", "TimeTag", 0));
    fo.LyricsDir.setText(ini.Path("Option", "LyricsDir", QString()));
    fo.BmpDir.setText(ini.Path("Option", "BmpDir", QString()));
    fo.Check7.setValue(ini.Int("Option", "PanelMode", 0));
    fo.Check3.setValue(ini.Int("Option", "ReName", 0));
    fo.Text1.setText(ini.Str("Option", "ReNameS", QStringLiteral("(*N) *T")));
    fo.Check6.setValue(ini.Int("Option", "DelList", 0));
    fo.ScaleOption.select(ReadScaleSetting(ini.file));

    // Equalizer.
    opt.FormGra.window.left = ini.Int("Equalizer", "X", 0);
    opt.FormGra.window.top = ini.Int("Equalizer", "Y", 0);
    ReadEqualizer(p, ini);
    opt.FormGra.Check4.setValue(ini.Int("Equalizer", "EqMode", 0));

    // Lyrics.
    opt.FormLyrics.left = ini.Int("Lyrics", "X", 0);
    opt.FormLyrics.top = ini.Int("Lyrics", "Y", 0);
    opt.FormLyrics.width = ini.Int("Lyrics", "W", 4500);
    opt.FormLyrics.height = ini.Int("Lyrics", "H", 3000);
    // Stored minus one, then stepped once (the lowest number stays as it is
    // rather than wrapping round).
    const int32_t color = ini.Int("Lyrics", "Color", 0);
    sh.LyricsColor[0] = color == INT32_MIN ? color : color - 1;
    if (hooks.StepLyricsColors) {
        hooks.StepLyricsColors();
    } else {
        sh.LyricsColor[0] = sh.LyricsColor[0] >= 7 ? 0 : sh.LyricsColor[0] + 1;
    }

    // Tag.
    opt.FormTag.left = ini.Int("Tag", "X", 0);
    opt.FormTag.top = ini.Int("Tag", "Y", 0);
}

void WriteSettings(player::Player& p, const QString& path) {
    IniOut ini;
    if (!ini.file.load(path)) {
        qWarning("settings: cannot read %s; nothing written", qPrintable(path));
        return;
    }
    auto& st = p.state();
    auto& sh = p.shared();
    auto& opt = p.options();
    const auto& fo = opt.FormOpt;

    const QPoint pos = p.view().windowPosition();
    ini.Put("Main", "X", int64_t{pos.x()} * kTwipsPerPixel);
    ini.Put("Main", "Y", int64_t{pos.y()} * kTwipsPerPixel);
    ini.Put("Main", "PlayMode", st.PlayMode);
    ini.Put("Main", "ViewType", sh.ViewType);
    ini.Put("Main", "FileName", st.CurrentFile);
    ini.Put("Main", "SkinName", sh.SkinName);
    ini.Put("Main", "TitleMode", sh.TitleMode);
    ini.Put("Main", "TimeMode", sh.TimeMode);

    const WindowModel& list = opt.FormList.window;
    ini.Put("List", "X", list.left);
    ini.Put("List", "Y", list.top);
    ini.Put("List", "SX", list.width);
    ini.Put("List", "SY", list.height);
    ini.Put("List", "Show", sh.ListWindowShown ? 1 : 0);

    // Column widths only in the tag layout, from the view of the current
    // list (a list number outside 0..2 names no view: nothing is written).
    if ((sh.ListType != 0 || fo.Check4.ticked()) && st.CurrentListNo >= 0 &&
        st.CurrentListNo <= 2) {
        const auto& w = opt.FormList.PlayView[st.CurrentListNo].columnWidth;
        auto whole = [](double v) { return static_cast<int64_t>(v); };
        ini.Put("Option", "ColumnTitle", whole(w[0]));
        ini.Put("Option", "ColumnName", whole(w[1]));
        ini.Put("Option", "ColumnAlbum", whole(w[2]));
        if (!fo.Check4.ticked()) ini.Put("Option", "ColumnTime", whole(w[3]));
        ini.Put("Option", "ColumnFile", whole(w[4]));
    }
    ini.Put("Option", "ListNo", st.CurrentListNo);
    ini.Put("Option", "CurDir", sh.CurDir);
    ini.Put("Option", "defCdDrv", sh.CdDriveLetter);
    ini.Put("Option", "X", fo.window.left);
    ini.Put("Option", "Y", fo.window.top);
    ini.Put("Option", "AnimeMode", fo.Check1.value());
    ini.Put("Option", "AnimeTime", fo.HScroll7.value());
    ini.Put("Option", "SpeanaMode", fo.Check2.value());
    ini.Put("Option", "SpeanaTime", fo.HScroll5.value());
    ini.Put("Option", "SpeanaIntro", int64_t{2} * fo.HScroll1.value());
    ini.Put("Option", "Fft", fo.FftOption.selected());
    ini.Put("Option", "Quality", fo.hukaOption.selected());
    ini.Put("Option", "HiPitch", fo.HScroll2.value());
    ini.Put("Option", "LowPitch", fo.HScroll3.value());
    ini.Put("Option", "IntroPlay", fo.Check5.value());
    ini.Put("Option", "IntroTime", fo.HScroll4.value());
    ini.Put("Option", "Volume", fo.VolOption.selected());
    ini.Put("Option", "DispLyrics", fo.Check8.value());
    ini.Put("Option", "LyricsSelf", fo.Check11.value());
    ini.Put("Option", "LyricsTime", fo.HScroll6.value());
    ini.Put("Option", "LyricsLine", sh.LyricsLine);
    ini.Put("Lyrics", "Font", fo.fontLabel.text());
    ini.Put("Option", "LyricsMain", fo.Check9.value());
    ini.Put("Option", "TimeTag", fo.Check10.value());
    ini.Put("Option", "LyricsDir", fo.LyricsDir.text());
    ini.Put("Option", "BmpDir", fo.BmpDir.text());
    ini.Put("Option", "PanelMode", fo.Check7.value());
    ini.Put("Option", "ReName", fo.Check3.value());
    ini.Put("Option", "ReNameS", fo.Text1.text());
    ini.Put("Option", "ListType", fo.Check14.value());
    ini.Put("Option", "ListTypeS", fo.Check4.value());
    ini.Put("Option", "DelList", fo.Check6.value());
    ini.Put("Option", "SkinScale", fo.ScaleOption.selected());

    ini.Put("Equalizer", "X", opt.FormGra.window.left);
    ini.Put("Equalizer", "Y", opt.FormGra.window.top);
    for (int i = 0; i <= 5; ++i) {
        QString entry = i <= 4 ? opt.FormGra.geLabel[i].trimmed() : QStringLiteral("Custom");
        for (int j = 0; j < 10; ++j) {
            const int64_t v =
                i <= 4 ? int64_t{sh.EqPreset[i][j]} : -10 * int64_t{opt.FormGra.VScroll[j].value()};
            entry += ',' + NumberText(v);
        }
        const QByteArray key = QByteArray::number(i) + "Eq";
        ini.Put("Equalizer", key.constData(), entry);
    }
    ini.Put("Equalizer", "EqMode", opt.FormGra.Check4.value());

    ini.Put("Lyrics", "X", opt.FormLyrics.left);
    ini.Put("Lyrics", "Y", opt.FormLyrics.top);
    ini.Put("Lyrics", "W", opt.FormLyrics.width);
    ini.Put("Lyrics", "H", opt.FormLyrics.height);
    ini.Put("Lyrics", "Color", sh.LyricsColor[0]);

    ini.Put("Tag", "X", opt.FormTag.left);
    ini.Put("Tag", "Y", opt.FormTag.top);
    if (!ini.file.save(path)) qWarning("settings: cannot write %s", qPrintable(path));
}

}  // namespace quorvex::settings
