// The keys of Quorvex.ini as one table, in the order they are written: each
// names its section and key, how its value reads back (a number, a string
// of the usual width, a path), its default and the control or field it
// binds. ReadSettings and WriteSettings each run one loop over it. A
// control's default is its initial value in options.h; the defaults of the
// player's fields are stated here.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "settings/settings_file.h"
#include "settings/split_number_list.h"

namespace quorvex::player {
class Player;
}

namespace quorvex::settings {

enum class Width { Number, Text, Path };

// A value as read: the number of a Number key, the text of the others.
struct Stored {
    int32_t number = 0;
    QString text;
};

// What reading carries from one key to the next.
struct Reading {
    player::Player& player;
    const SettingsHooks& hooks;
    int32_t mainX = 0;   // [Main] X, moved to with [Main] Y
    NumberList bands{};  // one table for the run of equaliser entries
};

struct SettingsKey {
    const char* section;
    const char* key;
    Width width;
    Stored def;
    // A default known only when reading (the program folder); else def.
    QString (*defaultNow)() = nullptr;
    std::function<void(Reading&, const Stored&)> read;
    // The value written; none when this state writes no such key.
    std::function<std::optional<QString>(player::Player&)> write;
};

const std::vector<SettingsKey>& SettingsKeys();

// After the keys are read: the list views' layout (file-name or tag
// columns) and the sort menu from ListType and ListTypeS.
void ApplyListLayout(player::Player& p);

// A stored SkinScale: 0..kMaxScale, anything else 0.
int ScaleSetting(int32_t stored);

}  // namespace quorvex::settings
