#include "app/log.h"

#include "platform/log.h"

namespace quorvex::app {

QUORVEX_LOGGING_CATEGORY(lcApp, "quorvex.app")

}  // namespace quorvex::app
