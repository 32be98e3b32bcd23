#include "mainwindow/log.h"

#include "platform/log.h"

namespace quorvex::mainwindow {

QUORVEX_LOGGING_CATEGORY(lcMainWindow, "quorvex.mainwindow")

}  // namespace quorvex::mainwindow
