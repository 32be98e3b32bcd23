// A private PulseAudio server for tests: a null sink, anonymous access over
// a socket in a folder of its own (so tests running in parallel never meet),
// a client keeping the sink busy (an idle null sink stalls a new stream for
// up to 2 s), and recording of the sink's monitor with parec.
//
//   PrivatePulseServer server;
//   std::string why;
//   ASSERT_TRUE(server.Start(&why)) << why;
//   server.UseInThisProcess();          // libpulse clients of this process
//   auto rec = server.Record();         // starts parec on the monitor
//   ... play ...
//   std::vector<int16_t> heard = rec.Stop();  // interleaved stereo 44.1 kHz
//
// The server, its helpers and its folder go away with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvex::testing {

class PrivatePulseServer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    PrivatePulseServer() = default;
    ~PrivatePulseServer() { Stop(); }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Starts the server and waits until `pactl info` answers (10 s at most).
    // False with the reason (and the server's log) in *why. After Kill() it
    // starts again in the same folder, on the same socket.
    bool Start(std::string* why) {
        if (dir_.empty()) {
            char tmpl[] = "/tmp/quorvex_pulse_XXXXXX";
            if (!mkdtemp(tmpl)) return Fail(why, "mkdtemp failed");
            dir_ = tmpl;
        }
        for (const char* sub : {"/run", "/home"}) mkdir((dir_ + sub).c_str(), 0700);
        socket_ = dir_ + "/run/pulse/native";
        const std::string sink = "module-null-sink sink_name=nullsink rate=" + std::to_string(kRate) +
                                 " channels=" + std::to_string(kChannels) + " format=s16le";
        server_ = Spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
                         "--use-pid-file=no", "--log-target=stderr", "-L", sink, "-L",
                         "module-native-protocol-unix auth-anonymous=1"},
                        ServerEnv(), dir_ + "/pulseaudio.log");
        if (server_ <= 0) return Fail(why, "cannot run pulseaudio (package pulseaudio missing?)");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool up = false;
        while (!up && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(server_, &status, WNOHANG) == server_) {
                server_ = 0;
                const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
                return Fail(why, missing ? "cannot run pulseaudio (package pulseaudio missing?)"
                                         : "pulseaudio ended at start:\n" + Log());
            }
            up = RunQuietly({"pactl", "info"});
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!up) return Fail(why, "pactl info got no answer within 10 s:\n" + Log());
        keepBusy_ = Spawn({"pacat", "--playback", "--raw", "--latency-msec=20", "/dev/zero"}, ClientEnv(),
                          dir_ + "/pacat.log");
        if (keepBusy_ <= 0) return Fail(why, "cannot run pacat (package pulseaudio-utils missing?)");
        // An idle null sink renders up to 2 s ahead; a new stream is heard
        // only after that. Wait until the keep-busy stream has brought the
        // sink's latency down.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (long us = SinkLatencyUs(); us < 0 || us > 50000; us = SinkLatencyUs()) {
            if (std::chrono::steady_clock::now() > settled)
                return Fail(why, "the null sink's latency stayed high:\n" + Capture({"pactl", "list", "sinks"}));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The server goes away as if it crashed; its folder stays for Start().
    void Kill() {
        for (pid_t& p : moreBusy_) End(&p);
        for (pid_t* p : {&keepBusy_, &server_}) End(p);
    }

    void Stop() {
        for (pid_t& p : moreBusy_) End(&p);
        moreBusy_.clear();
        for (pid_t* p : {&keepBusy_, &server_}) End(p);
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            dir_.clear();
        }
    }

    std::string dir() const { return dir_; }
    bool running() const { return server_ > 0; }
    std::string serverAddress() const { return "unix:" + socket_; }

    // Points libpulse in this process (and its children) at the server.
    void UseInThisProcess() const {
        setenv("PULSE_SERVER", serverAddress().c_str(), 1);
        setenv("PULSE_COOKIE", (dir_ + "/home/cookie").c_str(), 1);
    }

    // ALSA configuration text whose "default" device is this server through
    // ALSA's pulse plugin (libasound2-plugins).
    std::string AlsaDefaultThroughPulse() const {
        return "pcm.!default { type pulse server \"" + serverAddress() + "\" }\n"
               "ctl.!default { type pulse server \"" + serverAddress() + "\" }\n";
    }

    // Number of playback streams on the server besides the one keeping it busy.
    int PlaybackStreams() const {
        std::istringstream in(Capture({"pactl", "list", "short", "sink-inputs"}));
        int lines = 0;
        for (std::string line; std::getline(in, line);) lines += !line.empty();
        return lines - 1;
    }

    // The null sink's (or the named sink's) current latency in microseconds
    // (-1 unknown).
    long SinkLatencyUs(const std::string& sink = {}) const {
        const std::string text = Capture({"pactl", "list", "sinks"});
        const size_t from = sink.empty() ? 0 : text.find("\tName: " + sink + "\n");
        if (from == std::string::npos) return -1;
        const size_t at = text.find("\tLatency: ", from);
        return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 10);
    }

    // One more null sink `name` described as `description`, kept busy as
    // the first one is; returns its module's index (-1 on failure, the
    // reason in *why).
    int AddNullSink(const std::string& name, const std::string& description, std::string* why) {
        const std::string out = Capture({"pactl", "load-module", "module-null-sink", "sink_name=" + name,
                                         "rate=" + std::to_string(kRate), "channels=" + std::to_string(kChannels),
                                         "format=s16le",
                                         "sink_properties=\"device.description='" + description + "'\""});
        const int index = std::atoi(out.c_str());
        if (out.empty() || out[0] < '0' || out[0] > '9') {
            Fail(why, "pactl load-module: " + out);
            return -1;
        }
        moreBusy_.push_back(Spawn({"pacat", "--playback", "--raw", "--latency-msec=20", "--device=" + name, "/dev/zero"},
                                  ClientEnv(), dir_ + "/pacat." + name + ".log"));
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (long us = SinkLatencyUs(name); us < 0 || us > 50000; us = SinkLatencyUs(name)) {
            if (std::chrono::steady_clock::now() > settled) {
                Fail(why, "the latency of sink " + name + " stayed high");
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return index;
    }

    // Unloads a module (a sink's: the sink goes, with the streams on it).
    bool UnloadModule(int index) const { return RunQuietly({"pactl", "unload-module", std::to_string(index)}); }

    // `pactl list sink-inputs`: the playback streams with their properties.
    std::string SinkInputs() const { return Capture({"pactl", "list", "sink-inputs"}); }

    // parec on the null sink's monitor, raw interleaved s16le stereo.
    class Recording {
    public:
        Recording() = default;
        Recording(Recording&& o) noexcept : pid_(o.pid_), path_(std::move(o.path_)) { o.pid_ = 0; }
        ~Recording() { End(&pid_); }
        bool running() const { return pid_ > 0; }
        // Ends the recording and returns what was recorded.
        std::vector<int16_t> Stop() {
            if (pid_ > 0) {
                // Let the last few ms of sound reach parec first.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                End(&pid_);
            }
            std::ifstream f(path_, std::ios::binary);
            std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            std::vector<int16_t> v(raw.size() / 2);
            std::memcpy(v.data(), raw.data(), v.size() * 2);
            return v;
        }

    private:
        friend class PrivatePulseServer;
        pid_t pid_ = 0;
        std::string path_;
    };

    // Records the monitor of `sink` (the first null sink unless named).
    Recording Record(const std::string& name = "monitor.raw", const std::string& sink = "nullsink") const {
        Recording r;
        r.path_ = dir_ + "/" + name;
        r.pid_ = Spawn({"parec", "--device=" + sink + ".monitor", "--raw", "--format=s16le",
                        "--rate=" + std::to_string(kRate), "--channels=" + std::to_string(kChannels),
                        "--latency-msec=10"},
                       ClientEnv(), r.path_);
        // Recording runs once sound arrives (a new stream may stall at first).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        struct stat st {};
        while (std::chrono::steady_clock::now() < until &&
               (stat(r.path_.c_str(), &st) != 0 || st.st_size == 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return r;
    }

private:
    static bool Fail(std::string* why, const std::string& text) {
        if (why) *why = "private PulseAudio server: " + text;
        return false;
    }

    std::string Log() const {
        std::ifstream f(dir_ + "/pulseaudio.log");
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return s.size() > 4000 ? s.substr(s.size() - 4000) : s;
    }

    // The environment with the given variables replaced.
    static std::vector<std::string> With(const std::vector<std::pair<std::string, std::string>>& set) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            bool replaced = false;
            for (const auto& [k, v] : set) replaced = replaced || kv.compare(0, k.size() + 1, k + "=") == 0;
            if (!replaced) env.push_back(kv);
        }
        for (const auto& [k, v] : set) env.push_back(k + "=" + v);
        return env;
    }
    std::vector<std::string> ServerEnv() const {
        return With({{"XDG_RUNTIME_DIR", dir_ + "/run"}, {"HOME", dir_ + "/home"}, {"PULSE_SERVER", ""}});
    }
    std::vector<std::string> ClientEnv() const {
        return With({{"PULSE_SERVER", serverAddress()}, {"PULSE_COOKIE", dir_ + "/home/cookie"},
                     {"HOME", dir_ + "/home"}});
    }

    // Starts a program with stdout and stderr into `out` (stdin /dev/null).
    // It is killed when this process ends, however it ends (a test killed
    // for a timeout leaves no server behind).
    static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& out) {
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid != 0) return pid;
        // The child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || to < 0) _exit(127);
        dup2(in, 0);
        dup2(to, 1);
        dup2(to, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    static void End(pid_t* pid) {
        if (*pid <= 0) return;
        kill(*pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
                *pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
        *pid = 0;
    }
    bool RunQuietly(const std::vector<std::string>& args) const {
        const pid_t pid = Spawn(args, ClientEnv(), "/dev/null");
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string Capture(const std::vector<std::string>& args) const {
        const std::string out = dir_ + "/capture." + std::to_string(getpid()) + ".txt";
        const pid_t pid = Spawn(args, ClientEnv(), out);
        if (pid > 0) waitpid(pid, nullptr, 0);
        std::ifstream f(out);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    std::string dir_, socket_;
    pid_t server_ = 0, keepBusy_ = 0;
    std::vector<pid_t> moreBusy_;  // keeping the sinks of AddNullSink busy
};

}  // namespace quorvex::testing
