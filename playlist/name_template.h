// The reverse of the file-name template: reads title, artist and album out
// of a file name by matching it against the standard format ("(*N) *T").
// Codes *T, *N, *B, *G (either case) stand for a field; "*" before any other
// character is that character; a final "*" is a "*".
#pragma once

#include <QString>

namespace quorvex::playlist {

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
