#include "tags/partial_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace vbmp3 {
namespace {

constexpr std::string_view kMark = ".quorvex-";
constexpr size_t kRandom = 6;        // mkostemp's XXXXXX
constexpr size_t kNameMax = 255;     // bytes of one name
constexpr size_t kKept = kNameMax - 1 - kMark.size() - kRandom;

bool IsPartialName(std::string_view name) {
    const size_t tail = kMark.size() + kRandom;
    if (name.size() < 2 + tail || name[0] != '.') return false;
    if (name.substr(name.size() - tail, kMark.size()) != kMark) return false;
    for (char c : name.substr(name.size() - kRandom))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The destination's folder ("." for a bare name) and name.
void Split(const std::string& destination, std::string* folder, std::string* name) {
    const size_t slash = destination.rfind('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : destination.substr(0, slash);
    *name = slash == std::string::npos ? destination : destination.substr(slash + 1);
}

// Folders this process has swept already.
bool FirstVisit(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string>* seen = new std::set<std::string>;  // never destroyed
    std::lock_guard<std::mutex> lock(mutex);
    return seen->insert(folder).second;
}

}  // namespace

int SweepPartialFiles(const std::string& folder, int ageSeconds) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    DIR* d = fdopendir(dir);
    if (!d) {
        ::close(dir);
        return 0;
    }
    int removed = 0;
    const time_t now = std::time(nullptr);
    while (const dirent* e = readdir(d)) {
        if (!IsPartialName(e->d_name)) continue;
        const int fd = openat(dir, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // A live writer holds its lock; a copy changed lately may be written
        // by a program that does not lock.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime >= ageSeconds &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlinkat(dir, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    closedir(d);
    return removed;
}

int CreatePartialFile(const std::string& destination, std::string* path) {
    std::string folder, name;
    Split(destination, &folder, &name);
    if (name.empty()) return -1;
    if (FirstVisit(folder)) SweepPartialFiles(folder);
    // A long name is shortened so the copy's name stays within the limit,
    // never inside a UTF-8 sequence.
    if (name.size() > kKept) {
        size_t cut = kKept;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    std::string tmp = (folder == "/" ? "" : folder) + "/." + name + std::string(kMark) + "XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX | LOCK_NB);  // where locks are not kept, the age alone decides
    *path = std::move(tmp);  // no allocation once the file exists
    return fd;
}

}  // namespace vbmp3
