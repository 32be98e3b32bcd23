// The real shell: Qt's message box and dialogs, QDesktopServices for web
// addresses and the help page.
#pragma once

#include "platform/shell.h"

class QWidget;

namespace quorvex::platform {

class QtShell final : public Shell {
  public:
    // parent: the window the modal dialogs belong to (may be null).
    explicit QtShell(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void messageBox(const QString& text, const QString& title, MessageIcon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString openFileDialog(const QString& title, const QString& folder,
                           const QString& filter) override;
    QString saveFileDialog(const QString& title, const QString& suggestedPath,
                           const QString& filter) override;
    QString folderDialog(const QString& title, const QString& startFolder) override;
    QString fontDialog(const QString& currentFace) override;
    bool openUrl(const QString& urlOrPath) override;

  private:
    QWidget* parent_;
};

}  // namespace quorvex::platform
