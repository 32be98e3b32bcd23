#include <QObject>

int ProbeValue() { return 1; }
