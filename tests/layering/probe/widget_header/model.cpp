#include <QWidget>

int ProbeValue() { return 1; }
