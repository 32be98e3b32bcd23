#include "player/text_functions.h"

namespace quorvex {

QString FolderOf(const QString& path) {
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileNameOf(const QString& path) {
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString TrimBlanks(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.mid(begin, end - begin);
}

QString CutAtNul(const QString& text) {
    const int nul = text.indexOf(QChar(0));
    return TrimBlanks(nul < 0 ? text : text.left(nul));
}

}  // namespace quorvex
