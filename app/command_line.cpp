#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>

#include "player/player.h"

namespace quorvex::app {

namespace {

bool IsOptionCharacter(QChar c) {
    switch (c.toLower().unicode()) {
        case '/':
        case '-':
        case ' ':
        case '\t':
        case 'p':
        case 't':
        case 'm':
            return true;
        default:
            return c >= '0' && c <= '9';
    }
}

// Option text begins with "/" or "-", holds only option characters and
// names nothing on disk; anything else is a path (perhaps of a missing
// file, reported as such).
bool IsOptionText(const QString& arg, const QDir& startFolder) {
    if (!arg.startsWith('/') && !arg.startsWith('-')) return false;
    for (QChar c : arg) {
        if (!IsOptionCharacter(c)) return false;
    }
    return !QFileInfo::exists(startFolder.absoluteFilePath(arg));
}

}  // namespace

int ParseCommandLine(const QStringList& arguments, player::Player& player,
                     const QString& startFolder) {
    const QDir start(startFolder);
    QString path;
    bool havePath = false;
    QStringList options;
    for (const QString& arg : arguments) {
        if (IsOptionText(arg, start)) {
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
        // Joined as given: "." and ".." stay for the file system to resolve
        // (a name through a link keeps its meaning).
        player.state().CurrentFile = start.absoluteFilePath(path);
        result = 1;
    }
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
                if (mode <= 3) player.SetPlayMode(static_cast<int16_t>(mode));
            }
        }
    }
    return result;
}

}  // namespace quorvex::app
