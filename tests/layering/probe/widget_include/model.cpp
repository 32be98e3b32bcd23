#include <QtWidgets/QWidget>

int ProbeValue() { return 1; }
