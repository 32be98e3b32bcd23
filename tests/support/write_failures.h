// Ways to make a file write fail that hold for root too: a path whose
// parent is a regular file, and a file-size limit (the write past it fails
// with EFBIG, as on a full disk).
#pragma once

#include <sys/resource.h>

#include <QFile>
#include <QString>
#include <csignal>

namespace quorvex::testing {

// A path below a regular file made for it (inside folder).
inline QString PathUnderARegularFile(const QString& folder) {
    const QString blocker = folder + "/not-a-folder";
    QFile f(blocker);
    if (f.open(QIODevice::WriteOnly)) f.write("x");
    return blocker + "/Quorvex.ini";
}

// Lowers the soft file-size limit of the process for its lifetime, with
// SIGXFSZ ignored so that the failing write returns an error.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace quorvex::testing
