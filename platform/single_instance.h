// The per-user single-instance lock, keyed on the program folder: a second
// copy started on the same folder finds the lock held. The lock is an
// advisory lock (flock) on a file, so only a live process holds it: a file
// left by a copy that died, empty or not, is free. Beside the lock lies the
// local socket on which the running copy takes the command lines of later
// ones (app/instance_handover.*).
//
// Both live in a private folder: "quorvex" under $XDG_RUNTIME_DIR, or
// "quorvex-<uid>" in the temporary folder when there is none. The folder
// must be a real folder (no link) owned by this user with mode 0700;
// when it cannot be had (another user made it first), the program runs as
// the only copy, without the socket, rather than trust it.
#pragma once

#include <QString>

namespace quorvex::platform {

class SingleInstance {
  public:
    explicit SingleInstance(const QString& programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (no other instance runs),
    // or when no lock can be had at all (no private folder, no room for
    // the lock file): then lockPath and socketPath turn empty. False only
    // when a live copy holds the lock.
    bool tryAcquire();
    // Empty when there is no private folder.
    QString lockPath() const { return path_; }
    QString socketPath() const { return socketPath_; }

  private:
    QString path_;
    QString socketPath_;
    int fd_ = -1;  // the lock file while held
};

// The private folder of this user's locks and sockets, made when missing:
// a folder (not a link) owned by this user, mode 0700. Empty when the path
// is taken by anything else.
QString PrivateRuntimeFolder();

}  // namespace quorvex::platform
