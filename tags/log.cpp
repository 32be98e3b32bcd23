#include "tags/log.h"

namespace quorvex::tags {

Q_LOGGING_CATEGORY(lcTags, "quorvex.tags")

}  // namespace quorvex::tags
