#include "platform/qt_shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QUrl>

namespace quorvex::platform {

void QtShell::messageBox(const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon == MessageIcon::Critical      ? QMessageBox::Critical
                : icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtShell::askYesNo(const QString& text, const QString& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtShell::openFileDialog(const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QString QtShell::saveFileDialog(const QString& title, const QString& suggestedPath,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, suggestedPath, filter);
}

QString QtShell::folderDialog(const QString& title, const QString& startFolder) {
    QString dir = QFileDialog::getExistingDirectory(parent_, title, startFolder);
    while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
    return dir;
}

QString QtShell::fontDialog(const QString& currentFace) {
    bool ok = false;
    QFont initial(currentFace);
    initial.setPixelSize(16);
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent_);
    return ok ? chosen.family() : QString();
}

bool QtShell::openUrl(const QString& urlOrPath) {
    const QUrl url = QFileInfo(urlOrPath).isAbsolute() ? QUrl::fromLocalFile(urlOrPath)
                                                       : QUrl::fromUserInput(urlOrPath);
    return QDesktopServices::openUrl(url);
}

}  // namespace quorvex::platform
