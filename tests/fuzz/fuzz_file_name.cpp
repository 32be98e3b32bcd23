// The file-name template (BuildFileName, and MatchNameTemplate reading the
// built name back) and the checks on a name typed for the rename. Input:
// the template, then title, artist, album and genre, separated by tabs.
#include <QFile>
#include <QString>
#include <QStringList>

#include "fuzz_support.h"
#include "player/text_functions.h"
#include "playlist/name_template.h"
#include "tags/rename.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList parts = text.split('\t');
    while (parts.size() < 5) parts << QString();
    const QString& format = parts[0];
    const QString built = playlist::BuildFileName(format, parts[1], parts[2], parts[3], parts[4]);
    // Only blanks go from the ends of a template (not tabs, line breaks, U+3000).
    const QString bare = TrimBlanks(format);
    if (!bare.contains('*') && built != bare) {
        fuzz::Fail("a template without codes is not copied");
    }
    // Reading the built name back always matches a template that is not blank
    // (the regular expression is kept small enough to finish).
    const size_t pieces = playlist::ParseNameTemplate(format).size();
    if (pieces > 0 && pieces <= 9 && built.size() <= 256 &&
        !playlist::MatchNameTemplate(format, built).matched) {
        fuzz::Fail("the built name does not match its template");
    }
    for (const QString& typed : {built + ".mp3", text}) {
        QString name;
        if (tags::CheckNewName(typed, &name) != tags::NameCheck::Ok) continue;
        if (name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
            name.contains(QChar(0)) || name.startsWith("() ")) {
            fuzz::Fail("an unsafe name passed");
        }
        if (QFile::encodeName(name).size() > tags::kMaxNameBytes) fuzz::Fail("name too long");
    }
    return 0;
}
