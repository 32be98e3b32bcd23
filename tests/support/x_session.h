// A private X display for tests that need real windows: Xvfb on a free
// display number with openbox as the window manager, and on request a
// notification-area host (trayer). Children end with the session. Start it
// before the QApplication exists (it sets DISPLAY and the xcb platform).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace x_session {

class Session {
  public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        StopTrayHost();
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) End(*it);
    }

    // Xvfb (screen as "WxHxDepth") and openbox; false with the reason when
    // either does not come up.
    bool Start(std::string* why, const char* screen = "1024x768x24") {
        // Xvfb chooses a free display itself and writes its number to fd 3,
        // so sessions of tests running side by side never share one.
        int fds[2];
        if (pipe(fds) != 0) return Fail(why, "pipe failed");
        const pid_t x = Spawn(
            {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (x <= 0 || number.empty()) return Fail(why, "Xvfb did not start");
        children_.push_back(x);
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!WaitFor([] { return Run("xdpyinfo >/dev/null 2>&1"); }))
            return Fail(why, "Xvfb " + display_ + " does not answer");
        return StartWindowManager(why);
    }

    // openbox again when it has gone (it is the one child a test can lose on
    // a loaded machine); true when it runs. `restarted` tells whether it had.
    bool KeepWindowManager(std::string* why, bool* restarted = nullptr) {
        const bool gone = wm_ <= 0 || waitpid(wm_, nullptr, WNOHANG) == wm_;
        if (restarted) *restarted = gone;
        if (!gone) return true;
        children_.erase(std::remove(children_.begin(), children_.end(), wm_), children_.end());
        return StartWindowManager(why);
    }

    // A panel with a notification area at the top right of the screen.
    bool StartTrayHost() {
        if (tray_ > 0) return true;
        tray_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                       "--width", "120", "--heighttype", "pixel", "--height", "24"});
        return tray_ > 0;
    }
    void StopTrayHost() {
        if (tray_ > 0) End(tray_);
        tray_ = 0;
    }

    const std::string& Display() const { return display_; }

    // Runs a shell command on the display; true when it exits 0.
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

  private:
    bool StartWindowManager(std::string* why) {
        wm_ = Spawn({"openbox"});
        if (wm_ <= 0) return Fail(why, "openbox did not start");
        children_.push_back(wm_);
        // openbox claims the display (the check window) some 50 ms before it
        // has read its theme and set up the screen; a window mapped in
        // between may stay unmapped. The work area is set once it is up.
        if (!WaitFor([] {
                return Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") &&
                       Run("xprop -root _NET_WORKAREA 2>/dev/null | grep -q =");
            }))
            return Fail(why, "openbox does not manage the display");
        return true;
    }
    static bool Fail(std::string* why, const std::string& text) {
        if (why) *why = text;
        return false;
    }
    template <typename F>
    static bool WaitFor(F ready) {
        for (int i = 0; i < 100; ++i) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The program on PATH with its output discarded; 0 when it cannot run.
    // passFd, when not -1, becomes the child's fd 3.
    static pid_t Spawn(const std::vector<std::string>& args, int passFd = -1) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : 0;
    }
    static void End(pid_t pid) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string display_;
    std::vector<pid_t> children_;
    pid_t wm_ = 0;
    pid_t tray_ = 0;
};

}  // namespace x_session
