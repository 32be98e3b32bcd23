#include "tags/file_io.h"

#include "tags/partial_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "log.h"

namespace vbmp3::tags {

InputFile::InputFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it is then
    // refused as not a regular file); it has no effect on regular files.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = st.st_size;
    // Reads here are few and placed (tag, first frames, end of file): the
    // kernel's read-ahead would fetch far more than is used.
    posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::Read(int64_t offset, int64_t length) const {
    std::string out;
    if (fd_ < 0 || offset < 0 || length <= 0 || offset >= size_) return out;
    if (length > size_ - offset) length = size_ - offset;
    out.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t r = pread(fd_, out.data() + done, out.size() - done, offset + done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    out.resize(done);
    return out;
}

void InputFile::Prefetch(int64_t offset, int64_t length) const {
    if (fd_ >= 0 && length > 0) posix_fadvise(fd_, offset, length, POSIX_FADV_WILLNEED);
}

namespace {

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return {};
    return buf;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t r = ::write(fd, data.data(), data.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data.remove_prefix(static_cast<size_t>(r));
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* out) {
    InputFile in(path);
    if (!in.ok() || in.size() > 0x7FFFFFFF) return false;
    *out = in.ReadAll();
    return static_cast<int64_t>(out->size()) == in.size();
}

bool IsWritableFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return access(path.c_str(), W_OK) == 0;
}

bool AtomicReplace(const std::string& path, const std::vector<std::string_view>& parts) {
    if (!IsWritableFile(path)) {
        QLOG_ERROR("vbmp3", "write %s: not a writable file", path.c_str());
        return false;
    }
    const std::string target = RealPath(path);
    struct stat st;
    if (target.empty() || stat(target.c_str(), &st) != 0) {
        QLOG_ERROR("vbmp3", "write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    std::string tmp;
    const int fd = CreatePartialFile(target, &tmp);
    if (fd < 0) {
        QLOG_ERROR("vbmp3", "write %s: cannot make a new file beside it: %s", path.c_str(),
                   std::strerror(errno));
        return false;
    }
    errno = 0;
    bool ok = true;
    for (std::string_view part : parts) {
        if (!(ok = WriteAll(fd, part))) break;
    }
    ok = ok && fchmod(fd, st.st_mode & 07777) == 0;
    if (ok && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Another owner cannot be given away without privileges; the group
        // may still be kept.
        (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        QLOG_ERROR("vbmp3", "write %s: %s", path.c_str(),
                   errno ? std::strerror(errno) : "short write");
        unlink(tmp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace vbmp3::tags
