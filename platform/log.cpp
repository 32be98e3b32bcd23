#include "platform/log.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvex::platform {

QUORVEX_LOGGING_CATEGORY(lcPlatform, "quorvex.platform")

namespace {

// A folder name as it may stand in a filter rule: nothing that could start
// another rule or widen the pattern.
bool IsFolderWord(const QByteArray& word) {
    if (word.isEmpty() || word.size() > 32) return false;
    for (const char c : word) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

}  // namespace

void SetUpLogging() {
    QString rules;
    const QByteArray words = qgetenv("QUORVEX_LOG");
    for (const QByteArray& word : words.split(',')) {
        if (word == "debug") {
            rules += QStringLiteral("quorvex.*.debug=true\nquorvex.*.info=true\n");
        } else if (word == "info") {
            rules += QStringLiteral("quorvex.*.info=true\n");
        } else if (IsFolderWord(word)) {
            const QString folder = QString::fromLatin1(word);
            rules += QStringLiteral("quorvex.%1.debug=true\nquorvex.%1.info=true\n").arg(folder);
        }
    }
    QLoggingCategory::setFilterRules(rules);
}

}  // namespace quorvex::platform
