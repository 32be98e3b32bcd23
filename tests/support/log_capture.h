// The Qt messages logged while an object of LogCapture lives: their type,
// category and text, in order. Nothing reaches stderr meanwhile.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace quorvex::testing {

class LogCapture {
  public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() {
        current() = this;
        old_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(old_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Message>& messages() const { return messages_; }
    // "category: text" of every warning, critical or fatal message.
    QStringList warnings() const {
        QStringList out;
        for (const Message& m : messages_) {
            if (m.type != QtDebugMsg && m.type != QtInfoMsg) out << m.category + ": " + m.text;
        }
        return out;
    }

  private:
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (LogCapture* c = current()) {
            c->messages_.push_back(
                {type, QString::fromLatin1(context.category ? context.category : ""), text});
        }
    }

    QtMessageHandler old_ = nullptr;
    std::vector<Message> messages_;
};

}  // namespace quorvex::testing
