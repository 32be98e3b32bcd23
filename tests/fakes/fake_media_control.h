// A scripted media control interface: logs every command text exactly and
// answers from per-command results and replies. openFile is logged and
// answered as the open command text naming the same file.
#pragma once

#include <QStringList>
#include <deque>
#include <map>

#include "platform/media_control.h"

namespace quorvex::fakes {

class FakeMediaControl : public platform::MediaControl {
  public:
    // Result per exact command text (default 0); a queue is used first.
    std::map<QString, std::deque<int32_t>> results;
    std::map<QString, QString> replies;  // reply per exact command text
    QStringList commands;
    QList<int32_t> replySizes;  // the replySize of each command, in order

    int32_t sendString(const QString& command, QString* reply, int32_t replySize) override {
        commands << command;
        replySizes << replySize;
        int32_t r = 0;
        auto it = results.find(command);
        if (it != results.end() && !it->second.empty()) {
            r = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
        }
        if (reply) {
            reply->clear();
            auto rep = replies.find(command);
            if (r == 0 && rep != replies.end()) *reply = rep->second.left(replySize - 1);
        }
        return r;
    }

    int32_t openFile(const QString& path, bool sequencer) override {
        return sendString(QStringLiteral("open \"") + path + '"' +
                              (sequencer ? QStringLiteral(" type sequencer alias MediaFile")
                                         : QStringLiteral(" alias MediaFile")),
                          nullptr, 0);
    }

    // The output device chosen, and the fallbacks the library would count.
    QString outputDevice;
    int32_t fallbacks = 0;
    int32_t setOutputDevice(const QString& id) override {
        outputDevice = id;
        return 0;
    }
    int32_t outputFallbacks() override { return fallbacks; }
};

}  // namespace quorvex::fakes
