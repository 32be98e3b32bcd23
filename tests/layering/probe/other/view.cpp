#include <QLabel>

QLabel* OtherView() { return new QLabel(QStringLiteral("other")); }
