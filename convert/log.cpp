#include "convert/log.h"

namespace quorvex::convert {

Q_LOGGING_CATEGORY(lcConvert, "quorvex.convert")

}  // namespace quorvex::convert
