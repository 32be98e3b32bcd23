// The file-name template (the standard format, "(*N) *T") in both
// directions: BuildFileName expands it from a track's tag, MatchNameTemplate
// reads title, artist and album back out of a file name. Codes *T, *N, *B,
// *G (either case) stand for a field; "*" before any other character is that
// character; a final "*" is a "*". Both directions walk the template through
// ParseNameTemplate.
#pragma once

#include <QString>
#include <vector>

namespace quorvex::playlist {

// One piece of a template: a field (code 'T', 'N', 'B' or 'G') or literal
// text (code 0).
struct TemplatePiece {
    char code = 0;
    QString text;
};

// The pieces of the trimmed format, in order; empty for a blank format.
std::vector<TemplatePiece> ParseNameTemplate(const QString& format);

// The expanded template, without extension: the fields go in unchanged (no
// trimming, no character removed, no length limit). Blank format: "".
QString BuildFileName(const QString& format, const QString& title, const QString& artist,
                      const QString& album, const QString& genre);

struct NameFields {
    bool matched = false;
    QString title;
    QString artist;
    QString album;
};

// True when the trimmed format holds *T, *N or *B.
bool FormatHasTagCodes(const QString& format);
// Matches baseName (a file name without its extension) against the format.
// Fields take as little text as the rest of the pattern allows.
NameFields MatchNameTemplate(const QString& format, const QString& baseName);

}  // namespace quorvex::playlist
