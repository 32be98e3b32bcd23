#include "app/command_line.h"

#include <QFileInfo>

#include "player/player.h"

namespace quorvex::app {

namespace {

// Option text begins with "/" or "-" and names nothing on disk. A text
// with a further "/" or a "." is a path (perhaps of a missing file), so a
// missing file is reported as such instead of being read as options.
bool IsOptionText(const QString& arg) {
    if (!arg.startsWith('/') && !arg.startsWith('-')) return false;
    if (arg.indexOf('/', 1) >= 0 || arg.contains('.')) return false;
    return !QFileInfo::exists(arg);
}

}  // namespace

int ParseCommandLine(const QStringList& arguments, player::Player& player) {
    QString path;
    bool havePath = false;
    QStringList options;
    for (const QString& arg : arguments) {
        if (IsOptionText(arg)) {
            options << arg;
        } else if (!havePath) {
            path = arg;
            path.remove('"');
            havePath = true;
        }
    }
    if (!options.isEmpty()) path = path.trimmed();

    int result = 0;
    if (!path.isEmpty()) {
        player.state().CurrentFile = path;
        result = 1;
    }
    static const char* const kModeNames[] = {"SINGLE", "REPEAT", "PROGRAM", "RANDOM"};
    for (const QString& text : options) {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (c == 'p') {
                result = result / 10 * 10 + 1;
            } else if (c == 't') {
                result = 10 + result % 10;
            } else if (c == 'm' && i + 1 < text.size()) {
                const QChar d = text[++i];
                const int mode = d >= '0' && d <= '9' ? d.unicode() - '0' : 0;
                if (mode <= 3) {
                    player.state().PlayMode = static_cast<int16_t>(mode);
                    player.view().setMainLabel(8, QString::fromLatin1(kModeNames[mode]));
                }
            }
        }
    }
    return result;
}

}  // namespace quorvex::app
