#include "settings/log.h"

#include "platform/log.h"

namespace quorvex::settings {

QUORVEX_LOGGING_CATEGORY(lcSettings, "quorvex.settings")

}  // namespace quorvex::settings
