#include "app/log.h"

namespace quorvex::app {

Q_LOGGING_CATEGORY(lcApp, "quorvex.app")

}  // namespace quorvex::app
