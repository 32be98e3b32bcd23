#include "visual/log.h"

#include "platform/log.h"

namespace quorvex::visual {

QUORVEX_LOGGING_CATEGORY(lcVisual, "quorvex.visual")

}  // namespace quorvex::visual
