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

QString CutAtNul(const QString& text) {
    const int nul = text.indexOf(QChar(0));
    QString t = nul < 0 ? text : text.left(nul);
    int begin = 0;
    int end = t.size();
    while (begin < end && t[begin] == ' ') ++begin;
    while (end > begin && t[end - 1] == ' ') --end;
    return t.mid(begin, end - begin);
}

}  // namespace quorvex
