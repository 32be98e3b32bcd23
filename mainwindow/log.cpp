#include "mainwindow/log.h"

namespace quorvex::mainwindow {

Q_LOGGING_CATEGORY(lcMainWindow, "quorvex.mainwindow")

}  // namespace quorvex::mainwindow
