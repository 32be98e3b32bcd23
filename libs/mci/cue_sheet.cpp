#include "cue_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorvex::mci {
namespace {

// The driver's token separators.
constexpr std::string_view kSpace = " \t\r\n";

// The next token of `line` from `at` on; empty at the end.
std::string_view NextToken(std::string_view line, size_t* at) {
    const size_t from = line.find_first_not_of(kSpace, *at);
    if (from == std::string_view::npos) {
        *at = line.size();
        return {};
    }
    const size_t to = std::min(line.find_first_of(kSpace, from), line.size());
    *at = to;
    return line.substr(from, to - from);
}

// 1..99 written with digits only (leading zeros allowed); 0 otherwise.
int TrackNumber(std::string_view token) {
    if (token.empty() || token.size() > 3) return 0;
    int n = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= 99 ? n : 0;
}

}  // namespace

bool CueSheetIsSafe(std::string_view text) {
    if (text.size() > kMaxCueSheetBytes || text.find('\0') != std::string_view::npos) return false;
    int tracks = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() + 1 >= kMaxCueLineBytes) return false;
        size_t at = 0;
        if (NextToken(line, &at) != "TRACK") continue;
        const int number = TrackNumber(NextToken(line, &at));
        if (number != tracks + 1 || NextToken(line, &at).empty()) return false;
        tracks = number;
    }
    return tracks > 0;
}

bool CueFileIsSafe(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              st.st_size <= static_cast<off_t>(kMaxCueSheetBytes);
    if (ok) {
        // One byte more than allowed: a file that grew since is refused.
        text.resize(kMaxCueSheetBytes + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return ok && CueSheetIsSafe(text);
}

}  // namespace quorvex::mci
