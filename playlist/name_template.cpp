#include "playlist/name_template.h"

#include <QRegularExpression>

namespace quorvex::playlist {

bool FormatHasTagCodes(const QString& format) {
    const QString t = format.trimmed();
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '*') continue;
        const QChar c = t[i + 1].toUpper();
        if (c == 'T' || c == 'N' || c == 'B') return true;
        ++i;  // "**" is a literal star followed by whatever comes next
    }
    return false;
}

NameFields MatchNameTemplate(const QString& format, const QString& baseName) {
    NameFields out;
    const QString t = format.trimmed();
    if (t.isEmpty()) return out;
    // Build an anchored pattern: literal text escaped, each field a lazy group.
    QString pattern = QStringLiteral("^");
    QString roles;  // one letter per capture group: T, N, B or G
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '*' && i + 1 < t.size()) {
            const QChar c = t[i + 1].toUpper();
            ++i;
            if (c == 'T' || c == 'N' || c == 'B' || c == 'G') {
                pattern += QStringLiteral("(.*?)");
                roles += c;
                continue;
            }
            pattern += QRegularExpression::escape(QString(t[i]));
            continue;
        }
        pattern += QRegularExpression::escape(QString(t[i]));
    }
    pattern += '$';
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(baseName);
    if (!m.hasMatch()) return out;
    out.matched = true;
    for (int g = 0; g < roles.size(); ++g) {
        const QString value = m.captured(g + 1);
        // A field named twice keeps its first value.
        if (roles[g] == 'T' && out.title.isEmpty()) out.title = value;
        if (roles[g] == 'N' && out.artist.isEmpty()) out.artist = value;
        if (roles[g] == 'B' && out.album.isEmpty()) out.album = value;
    }
    return out;
}

}  // namespace quorvex::playlist
