#include "playlist/name_template.h"

#include <QRegularExpression>

#include "player/text_functions.h"

namespace quorvex::playlist {

namespace {

// QRegularExpression::escape writes a NUL as \0, which runs into a digit
// after it (\06 is the character 6): NULs go in as \x{0}.
QString EscapeLiteral(const QString& text) {
    QString out;
    const QStringList runs = text.split(QChar(0));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0) out += QStringLiteral("\\x{0}");
        out += QRegularExpression::escape(runs[i]);
    }
    return out;
}

}  // namespace

std::vector<TemplatePiece> ParseNameTemplate(const QString& format) {
    std::vector<TemplatePiece> pieces;
    const QString t = TrimBlanks(format);
    auto literal = [&pieces](QChar c) {
        if (pieces.empty() || pieces.back().code != 0) pieces.push_back({});
        pieces.back().text += c;
    };
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] != '*' || i + 1 == t.size()) {
            literal(t[i]);
            continue;
        }
        const QChar next = t[++i];
        const char c = next.toUpper().toLatin1();
        if (c == 'T' || c == 'N' || c == 'B' || c == 'G') {
            pieces.push_back({c, QString()});
        } else {
            literal(next);  // "**T" is a star, then the T copied
        }
    }
    return pieces;
}

QString BuildFileName(const QString& format, const QString& title, const QString& artist,
                      const QString& album, const QString& genre) {
    QString out;
    for (const TemplatePiece& p : ParseNameTemplate(format)) {
        switch (p.code) {
            case 'T': out += title; break;
            case 'N': out += artist; break;
            case 'B': out += album; break;
            case 'G': out += genre; break;
            default: out += p.text; break;
        }
    }
    return out;
}

bool FormatHasTagCodes(const QString& format) {
    for (const TemplatePiece& p : ParseNameTemplate(format)) {
        if (p.code == 'T' || p.code == 'N' || p.code == 'B') return true;
    }
    return false;
}

NameFields MatchNameTemplate(const QString& format, const QString& baseName) {
    NameFields out;
    const std::vector<TemplatePiece> pieces = ParseNameTemplate(format);
    if (pieces.empty()) return out;
    // An anchored pattern: literal text escaped, each field a lazy group.
    QString pattern = QStringLiteral("^");
    QString roles;  // one letter per capture group: T, N, B or G
    for (const TemplatePiece& p : pieces) {
        if (p.code == 0) {
            pattern += EscapeLiteral(p.text);
        } else {
            pattern += QStringLiteral("(.*?)");
            roles += QLatin1Char(p.code);
        }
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
