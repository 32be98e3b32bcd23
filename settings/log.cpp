#include "settings/log.h"

namespace quorvex::settings {

Q_LOGGING_CATEGORY(lcSettings, "quorvex.settings")

}  // namespace quorvex::settings
