// The per-user single-instance lock, keyed on the program folder: a second
// copy started on the same folder finds the lock held. A lock left by a
// process that died is taken over. Beside the lock lies the name of the
// local socket on which the running copy takes the command lines of later
// ones (app/instance_handover.*).
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace quorvex::platform {

class SingleInstance {
  public:
    explicit SingleInstance(const QString& programFolder);
    // True when this process now holds the lock (no other instance runs).
    bool tryAcquire();
    QString lockPath() const { return path_; }
    QString socketPath() const { return socketPath_; }

  private:
    QString path_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace quorvex::platform
