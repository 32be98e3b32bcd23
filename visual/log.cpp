#include "visual/log.h"

namespace quorvex::visual {

Q_LOGGING_CATEGORY(lcVisual, "quorvex.visual")

}  // namespace quorvex::visual
