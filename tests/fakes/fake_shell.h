// A shell that answers every dialog from its fields and records the
// message boxes, so tests never block.
#pragma once

#include <QStringList>

#include "platform/shell.h"

namespace quorvex::fakes {

class FakeShell : public platform::Shell {
  public:
    QStringList messages;  // "title|text|icon number"
    QString openAnswer, saveAnswer, folderAnswer, fontAnswer;
    QStringList openedUrls;
    bool openUrlResult = true;

    void messageBox(const QString& text, const QString& title,
                    platform::MessageIcon icon) override {
        messages << title + '|' + text + '|' + QString::number(static_cast<int>(icon));
    }
    QStringList questions;    // "title|text"
    bool yesAnswer = true;   // the answer to every question
    bool askYesNo(const QString& text, const QString& title) override {
        questions << title + '|' + text;
        return yesAnswer;
    }
    QString openFilter;  // the last open dialog's filter
    QString openFileDialog(const QString&, const QString&, const QString& filter) override {
        openFilter = filter;
        return openAnswer;
    }
    QString saveFileDialog(const QString&, const QString&, const QString&) override {
        return saveAnswer;
    }
    QString folderDialog(const QString&, const QString&) override { return folderAnswer; }
    QString fontDialog(const QString&) override { return fontAnswer; }
    bool openUrl(const QString& url) override {
        openedUrls << url;
        return openUrlResult;
    }
};

}  // namespace quorvex::fakes
