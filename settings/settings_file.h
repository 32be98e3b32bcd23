// The settings file "Quorvex.ini" in the program folder: ReadSettings
// fills the shared state and the option controls at start, WriteSettings
// writes them back at exit. Neither shows anything to the user: a missing
// file, section or key gives the default, a value a control refuses leaves
// the control as it was (and is written back from the control). Reading
// reads the file once; path values (FileName, SkinName, CurDir, LyricsDir,
// BmpDir) come back up to 4096 bytes, other strings up to 127; a file over
// 16 MiB is not read (defaults, logged) nor rewritten. Writing
// changes every key in memory and replaces the file once; when that fails
// the old file stays whole and the failure is logged. The keys, their
// widths, defaults and bindings: settings_keys.h.
#pragma once

#include <QString>
#include <functional>

namespace quorvex::player {
class Player;
}
namespace quorvex::platform {
class IniFile;
}

namespace quorvex::settings {

// "Quorvex.ini" in the folder the program writes (platform::WritableFolder).
QString SettingsPath();

struct SettingsHooks {
    // The lyrics window's colour step (StepLyricsColors): adds 1 to
    // LyricsColor(0), 7 going back to 0, and applies the scheme. Unset:
    // only the number steps.
    std::function<void()> StepLyricsColors;
};

// The [Option] SkinScale value: 0 (the screen's own scale) or a whole
// scale 1..kMaxScale; anything else, or no file, reads as 0. The path form
// reads the file by itself, before the program's Qt application exists.
inline constexpr int kMaxScale = 3;
int ReadScaleSetting(const platform::IniFile& ini);
int ReadScaleSetting(const QString& path);

void ReadSettings(player::Player& player, const QString& path, const SettingsHooks& hooks = {});
void WriteSettings(player::Player& player, const QString& path);

}  // namespace quorvex::settings
