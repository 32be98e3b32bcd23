#include "about/about_binding.h"

#include "about/form_info.h"
#include "platform/skin_icons.h"

namespace quorvex::about {

void AttachAboutBox(player::Hooks& hooks, const QImage& sprites, QWidget& parent,
                    platform::Shell& shell, std::function<void(QWidget*)> forwardKeys) {
    player::AddModal(hooks.windows, player::SecondaryWindow::About,
                     [&sprites, &parent, &shell, forwardKeys = std::move(forwardKeys)] {
                         FormInfo info(sprites, &parent);
                         info.setWindowIcon(
                             platform::WindowIcon(platform::IconGlyph::About, info.palette()));
                         info.openUrl = [&shell](const QString& url) { return shell.openUrl(url); };
                         if (forwardKeys) forwardKeys(&info);
                         info.exec();
                     });
}

}  // namespace quorvex::about
