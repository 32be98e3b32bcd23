// Attaches the about box: the main window's menu shows it modally
// (SecondaryWindow::About) over parent, with its link opened by the shell.
#pragma once

#include <QImage>
#include <functional>

#include "platform/shell.h"
#include "player/hooks.h"

class QWidget;

namespace quorvex::about {

// sprites: the main window's glow strip (Picture3). forwardKeys hands the
// box's keys to the main window while it is open.
void AttachAboutBox(player::Hooks& hooks, const QImage& sprites, QWidget& parent,
                    platform::Shell& shell, std::function<void(QWidget*)> forwardKeys);

}  // namespace quorvex::about
