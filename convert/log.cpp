#include "convert/log.h"

#include "platform/log.h"

namespace quorvex::convert {

QUORVEX_LOGGING_CATEGORY(lcConvert, "quorvex.convert")

}  // namespace quorvex::convert
