// The desktop shell services the program uses: message boxes, the open,
// save, folder and font dialogs, and opening web addresses and the help
// page. Every call goes through this interface so that tests answer the
// dialogs without blocking. Modal calls run on the UI thread.
#pragma once

#include <QString>

namespace quorvex::platform {

enum class MessageIcon { None, Critical, Information };

class Shell {
  public:
    virtual ~Shell() = default;
    // A modal message box with one OK button.
    virtual void messageBox(const QString& text, const QString& title, MessageIcon icon) = 0;
    // A modal question with Yes and No (No the default); true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // The chosen path, or empty when cancelled. filter uses Qt's form
    // ("MP3 (*.mp3);;All (*)").
    virtual QString openFileDialog(const QString& title, const QString& folder,
                                   const QString& filter) = 0;
    virtual QString saveFileDialog(const QString& title, const QString& suggestedPath,
                                   const QString& filter) = 0;
    // The chosen folder without a closing "/" (except "/"), or empty.
    virtual QString folderDialog(const QString& title, const QString& startFolder) = 0;
    // The chosen face name, or empty when cancelled.
    virtual QString fontDialog(const QString& currentFace) = 0;
    // Opens a web address or a local file (the help page) in the desktop's
    // browser; false when nothing could open it.
    virtual bool openUrl(const QString& urlOrPath) = 0;
};

}  // namespace quorvex::platform
