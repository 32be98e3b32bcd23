#include "about/log.h"

#include "platform/log.h"

namespace quorvex::about {

QUORVEX_LOGGING_CATEGORY(lcAbout, "quorvex.about")

}  // namespace quorvex::about
