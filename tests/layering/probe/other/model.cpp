#include <QString>

QString OtherName() { return QStringLiteral("other"); }
