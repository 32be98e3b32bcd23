#include "tags/log.h"

#include "platform/log.h"

namespace quorvex::tags {

QUORVEX_LOGGING_CATEGORY(lcTags, "quorvex.tags")

}  // namespace quorvex::tags
