// Runs a piece of a test in a forked child with bounded resources, so that
// a fault (a crash, an allocation of gigabytes, a hang) fails the test
// instead of the machine.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <string>

namespace bounded_child {

struct Outcome {
    bool ok = false;        // exited 0: `body` returned true
    std::string what;       // how it ended otherwise
    long maxRssKb = 0;      // the child's peak resident memory beyond what it started with
};

// The process's address space now (/proc/self/statm, in pages): a base for
// a cap that leaves a child only a little room beyond what it holds.
inline size_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// `addressBytes` caps the child's address space (not under AddressSanitizer,
// whose shadow needs far more: there the peak RSS is the measure);
// `seconds` ends a hung child.
template <typename F>
Outcome Run(F&& body, size_t addressBytes, unsigned seconds) {
    Outcome out;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        out.what = "pipe failed";
        return out;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        out.what = "fork failed";
        return out;
    }
    if (pid == 0) {
        close(pipeFd[0]);
        struct rusage start {};
        getrusage(RUSAGE_SELF, &start);  // the parent's pages, shared at first
#if !defined(__SANITIZE_ADDRESS__)
        struct rlimit lim = {addressBytes, addressBytes};
        setrlimit(RLIMIT_AS, &lim);
#else
        (void)addressBytes;
#endif
        alarm(seconds);
        bool good = false;
        try {
            good = body();
        } catch (...) {
            _exit(3);
        }
        struct rusage end {};
        getrusage(RUSAGE_SELF, &end);
        const long grown = end.ru_maxrss - start.ru_maxrss;
        if (write(pipeFd[1], &grown, sizeof grown) != sizeof grown) _exit(4);
        _exit(good ? 0 : 1);
    }
    close(pipeFd[1]);
    int status = 0;
    struct rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    long grown = 0;
    out.maxRssKb = read(pipeFd[0], &grown, sizeof grown) == sizeof grown ? grown : ru.ru_maxrss;
    close(pipeFd[0]);
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        out.ok = code == 0;
        out.what = code == 0 ? "ok" : code == 1 ? "wrong result" : code == 3 ? "exception" : "exit " + std::to_string(code);
    } else if (WIFSIGNALED(status)) {
        out.what = WTERMSIG(status) == SIGALRM ? "hung" : "signal " + std::to_string(WTERMSIG(status));
    }
    return out;
}

}  // namespace bounded_child
