// The logging category "quorvex.visual": warnings for failures, debug for
// normal events (off unless asked, see platform::SetUpLogging).
#pragma once

#include <QLoggingCategory>

namespace quorvex::visual {

Q_DECLARE_LOGGING_CATEGORY(lcVisual)

}  // namespace quorvex::visual
