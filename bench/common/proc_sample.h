// Whole-process measurements shared by the benches that compare against
// another program: start a process, read its CPU time and peak memory from
// /proc while it runs, medians.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::bench {

using Clock = std::chrono::steady_clock;

// The running executable, to start copies of itself as children.
inline std::string SelfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Starts argv[0] (looked up in PATH) with extra environment entries
// ("NAME=value"); stdout and stderr go to /dev/null unless quiet is false.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, bool quiet = true) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (quiet) {
            FILE* null = std::fopen("/dev/null", "w");
            if (null) {
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

struct Finished {
    double wall = 0;  // seconds from start to exit
    double cpu = 0;   // user + system seconds of the whole process
    long maxRssKiB = 0;
    bool ok = false;
};

// Runs a whole process to its end.
inline Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    Finished f;
    auto t0 = Clock::now();
    pid_t pid = Spawn(argv, env);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    f.wall = Since(t0);
    f.cpu = u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    f.maxRssKiB = u.ru_maxrss;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!f.ok) std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
    return f;
}

// CPU seconds (user + system, all threads, also finished ones) of a running
// process; negative when it is gone.
inline double ProcCpu(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory (VmHWM) in KiB of a running process; 0 when gone.
inline long ProcPeakKiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

inline void StopAndReap(pid_t pid, int sig = SIGTERM, double graceSeconds = 5) {
    kill(pid, sig);
    auto t0 = Clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Since(t0) > graceSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(10000);
    }
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Steady-state cost of processes started together: CPU between `from` and
// `to` seconds after the start, per second of that window, and peak memory
// at `to`. Every process is stopped afterwards.
struct Steady {
    double cpuMsPerSecond = -1;  // negative: the process ended early
    double peakMiB = 0;
};

inline std::vector<Steady> MeasureSteady(const std::vector<pid_t>& pids, Clock::time_point start, double from,
                                         double to) {
    std::vector<double> c0(pids.size(), -1);
    std::vector<Steady> out(pids.size());
    auto sleepUntil = [&](double t) {
        double left = t - Since(start);
        if (left > 0) usleep(static_cast<useconds_t>(left * 1e6));
    };
    sleepUntil(from);
    for (size_t i = 0; i < pids.size(); ++i) c0[i] = ProcCpu(pids[i]);
    sleepUntil(to);
    for (size_t i = 0; i < pids.size(); ++i) {
        double c1 = ProcCpu(pids[i]);
        out[i].peakMiB = ProcPeakKiB(pids[i]) / 1024.0;
        int status = 0;
        bool alive = waitpid(pids[i], &status, WNOHANG) == 0;
        if (alive && c0[i] >= 0 && c1 >= 0) out[i].cpuMsPerSecond = (c1 - c0[i]) / (to - from) * 1000.0;
    }
    for (pid_t p : pids) StopAndReap(p);
    return out;
}

}  // namespace quorvex::bench
