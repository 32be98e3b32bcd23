#include "settings/settings_file.h"

#include <QtGlobal>

#include "platform/profile.h"
#include "platform/program_folder.h"
#include "settings/log.h"
#include "settings/settings_keys.h"

namespace quorvex::settings {

QString SettingsPath() { return platform::WritableFile(QStringLiteral("Quorvex.ini")); }

int ReadScaleSetting(const platform::IniFile& ini) {
    return ScaleSetting(ini.readInt(QStringLiteral("Option"), QStringLiteral("SkinScale"), 0));
}

int ReadScaleSetting(const QString& path) {
    platform::IniFile ini;
    return ini.load(path) ? ReadScaleSetting(ini) : 0;
}

void ReadSettings(player::Player& p, const QString& path, const SettingsHooks& hooks) {
    platform::IniFile ini;
    if (!ini.load(path))
        qCWarning(lcSettings, "settings: cannot read %s; defaults used", qPrintable(path));
    Reading reading{p, hooks};
    for (const SettingsKey& k : SettingsKeys()) {
        const QLatin1String section(k.section), key(k.key);
        Stored v;
        if (k.width == Width::Number) {
            v.number = ini.readInt(section, key, k.def.number);
        } else {
            v.text = ini.readString(
                section, key, k.defaultNow ? k.defaultNow() : k.def.text,
                k.width == Width::Path ? platform::kIniPathBytes : platform::kIniStringBytes);
        }
        k.read(reading, v);
    }
    ApplyListLayout(p);
    qCDebug(lcSettings, "read %s", qPrintable(path));
}

void WriteSettings(player::Player& p, const QString& path) {
    platform::IniFile ini;
    if (!ini.load(path)) {
        qCWarning(lcSettings, "settings: cannot read %s; nothing written", qPrintable(path));
        return;
    }
    for (const SettingsKey& k : SettingsKeys()) {
        if (const std::optional<QString> v = k.write(p)) {
            ini.setString(QLatin1String(k.section), QLatin1String(k.key), *v);
        }
    }
    if (!ini.save(path)) {
        qCWarning(lcSettings, "settings: cannot write %s", qPrintable(path));
        return;
    }
    qCDebug(lcSettings, "wrote %s", qPrintable(path));
}

}  // namespace quorvex::settings
