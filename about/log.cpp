#include "about/log.h"

namespace quorvex::about {

Q_LOGGING_CATEGORY(lcAbout, "quorvex.about")

}  // namespace quorvex::about
