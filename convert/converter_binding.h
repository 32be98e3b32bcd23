// Attaches the converter: the main window's menu and window button show
// FormConv modally (SecondaryWindow::Converter) over parent; the start-up
// encoder check, Timer7 and the playback monitor's hand-back reach the one
// Converter behind every window opened.
#pragma once

#include <functional>
#include <memory>

#include "platform/encoder.h"
#include "platform/shell.h"
#include "player/hooks.h"
#include "player/player.h"

class QWidget;

namespace quorvex::convert {

// loadEncoder loads the outside encoder when the start-up check finds its
// file (nullptr: it could not be loaded).
void AttachConverter(player::Hooks& hooks, player::Player& player, platform::Shell& shell,
                     QWidget& parent,
                     std::function<std::unique_ptr<platform::Encoder>()> loadEncoder);

}  // namespace quorvex::convert
