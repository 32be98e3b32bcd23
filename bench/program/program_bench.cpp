// program_bench: the real quorvex binary against other players, every one
// a whole process measured the same way in the same run. See README.md.
//   start-up: spawn to the first painted top-level window under Xvfb.
//   playback: a 60 s MP3 through a private PulseAudio server per player
//             (--alsa: into the paced test PCM), CPU over seconds 5-55
//             (start-up left out on every side) and peak memory.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alsa_test_config.h"
#include "bench/common/music_wave.h"
#include "bench/common/proc_sample.h"

namespace fs = std::filesystem;
using namespace quorvex::bench;

namespace {

std::string g_dir;      // everything of this run
std::string g_bin;      // the folder of quorvex
int g_paced = 0;        // next free paced device
bool g_alsa = false;    // playback into the paced test PCM rather than a sound server
std::vector<pid_t> g_servers;  // the private PulseAudio servers of this run
int g_serial = 0;

bool Have(const std::string& program) {
    return RunToEnd({"sh", "-c", "command -v " + program + " >/dev/null"}).ok;
}

struct XServer {
    pid_t pid = -1;
    int display = -1;
    std::string name() const { return ":" + std::to_string(display); }
};

XServer StartXvfb() {
    static int next = 140 + static_cast<int>(getpid() % 200);
    for (int tries = 0; tries < 50; ++tries) {
        int n = next++;
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        XServer x;
        x.display = n;
        x.pid = Spawn({"Xvfb", x.name(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-br", "-noreset"});
        auto t0 = Clock::now();
        while (Since(t0) < 10) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                Display* d = XOpenDisplay(x.name().c_str());
                if (d) {
                    XCloseDisplay(d);
                    return x;
                }
            }
            usleep(5000);
        }
        StopAndReap(x.pid);
    }
    std::fprintf(stderr, "no Xvfb\n");
    std::exit(1);
}

// A private PulseAudio server (a null sink, anonymous access on a socket of
// its own, no other client); returns the PULSE_SERVER value for its player.
std::string StartPulse() {
    const std::string dir = g_dir + "/pulse" + std::to_string(g_serial++);
    fs::create_directories(dir + "/run");
    fs::create_directories(dir + "/home");
    const std::string socket = dir + "/native";
    g_servers.push_back(Spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
                               "--use-pid-file=no", "-L",
                               "module-null-sink sink_name=nullsink rate=44100 channels=2 format=s16le", "-L",
                               "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                              {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/run"}));
    auto t0 = Clock::now();
    while (!fs::exists(socket) && Since(t0) < 10) usleep(10000);
    return "unix:" + socket;
}

// The player's output: its own sound server, or (g_alsa) the next paced
// ALSA device, whose name is returned.
std::string Route(std::vector<std::string>& env) {
    if (g_alsa) return "bench_paced_" + std::to_string(g_paced++);
    for (std::string& e : env)
        if (e.rfind("PULSE_SERVER=", 0) == 0) e = "PULSE_SERVER=" + StartPulse();
    return {};
}

// A player: how to start it, on which display (empty: offscreen/none).
struct Player {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    bool needsX = true;
    std::vector<double> cpu, xcpu, mem, startup;
};

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

// A program folder of its own: the built files linked in, a settings file.
std::string QuorvexHome(const std::string& tag, const std::string& skin, bool display, bool eq,
                        const std::string& bin) {
    static int serial = 0;
    std::string home = g_dir + "/q" + std::to_string(serial++) + "_" + tag;
    fs::create_directories(home);
    for (const auto& e : fs::directory_iterator(bin)) {
        std::string n = e.path().filename().string();
        if (n == "Quorvex.ini" || n == "Quorvex.m3u") continue;
        fs::create_symlink(e.path(), home + "/" + n);
    }
    // Display on: spectrum bars (mode 30) at the fastest interval (40 ms).
    WriteFile(home + "/Quorvex.ini", "[Main]\r\nViewType=30\r\nSkinName=" + home + "/skin/" + skin + "/" + skin +
                                         ".tsk\r\n[Option]\r\nSpeanaMode=" + (display ? "1" : "0") +
                                         "\r\nSpeanaTime=3\r\n[Equalizer]\r\n5Eq=ROCK,20,50,0,-20,30,10,-20,50,30,"
                                         "10\r\nEqMode=" +
                                         (eq ? "1" : "0") + "\r\n");
    return home;
}

std::vector<std::string> CommonEnv(const std::string& home) {
    std::string runtime = home + "/runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + runtime,
            "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data",
            std::string("ALSA_CONFIG_PATH=") + std::getenv("ALSA_CONFIG_PATH"), "PULSE_SERVER=/nonexistent"};
}

// bin: the folder of the quorvex to run (empty: the one beside the bench).
Player Quorvex(const std::string& mp3, const std::string& skin, bool display, bool eq, bool offscreen,
               const std::string& bin = {}) {
    std::string tag = skin + (display ? "_disp" : "_nodisp") + (eq ? "_eq" : "") + (offscreen ? "_off" : "_x");
    const std::string folder = bin.empty() ? g_bin : bin;
    std::string home = QuorvexHome(tag, skin, display, eq, folder);
    Player p;
    p.name = "quorvex " + skin + ", display " + (display ? "on" : "off") + ", eq " + (eq ? "on" : "off") +
             (offscreen ? ", offscreen" : ", Xvfb");
    p.argv = {folder + "/quorvex", mp3, "/p"};
    p.env = CommonEnv(home);
    p.env.push_back("QUORVEX_HOME=" + home);
    if (const std::string dev = Route(p.env); !dev.empty()) p.env.push_back("QUORVEX_ALSA_DEVICE=" + dev);
    p.env.push_back(offscreen ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb");
    p.needsX = !offscreen;
    return p;
}

Player Mpg123(const std::string& mp3) {
    Player p;
    p.env = CommonEnv(g_dir + "/mpg123");
    const std::string dev = Route(p.env);
    p.name = dev.empty() ? "mpg123 -o pulse (no UI)" : "mpg123 -o alsa (no UI)";
    p.argv = dev.empty() ? std::vector<std::string>{"mpg123", "-q", "-o", "pulse", mp3}
                         : std::vector<std::string>{"mpg123", "-q", "-o", "alsa", "-a", dev, mp3};
    p.needsX = false;
    return p;
}

// Audacious: its default (GTK) interface, or (qt) its Qt one.
Player Audacious(const std::string& mp3, bool qt = false) {
    std::string home = g_dir + (qt ? "/audacious_qt" : "/audacious");
    Player p;
    p.env = CommonEnv(home);
    const std::string dev = Route(p.env);
    WriteFile(home + "/config/audacious/config", "[audacious]\nshow_interface=TRUE\noutput_plugin=" +
                                                     std::string(dev.empty() ? "pulse_audio" : "alsa") +
                                                     "\n\n[alsa]\npcm=" + dev + "\n");
    p.name = qt ? "audacious (Qt UI)" : "audacious (default UI)";
    p.argv = {"audacious"};
    if (qt) p.argv.push_back("-Q");
    p.argv.push_back("-p");
    p.argv.push_back(mp3);
    p.env.push_back(qt ? "QT_QPA_PLATFORM=xcb" : "GDK_BACKEND=x11");
    return p;
}

Player Qmmp(const std::string& mp3) {
    std::string home = g_dir + "/qmmp";
    Player p;
    p.env = CommonEnv(home);
    const std::string dev = Route(p.env);
    std::string rc = dev.empty() ? "[Output]\ncurrent_plugin=pulseaudio\n"
                                 : "[Output]\ncurrent_plugin=alsa\n\n[ALSA]\ndevice=" + dev + "\n";
    WriteFile(home + "/config/qmmp/qmmprc", rc);
    WriteFile(home + "/.qmmp/qmmprc", rc);
    p.name = "qmmp";
    p.argv = {"qmmp", mp3};
    p.env.push_back("QT_QPA_PLATFORM=xcb");
    return p;
}

// True once a viewable top-level window of pid shows more than one colour.
bool PaintedWindow(Display* d, pid_t pid) {
    Atom wmPid = XInternAtom(d, "_NET_WM_PID", True);
    if (wmPid == None) return false;
    Window root = DefaultRootWindow(d), r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &r, &parent, &kids, &n)) return false;
    bool found = false;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes wa;
        if (!XGetWindowAttributes(d, kids[i], &wa) || wa.map_state != IsViewable || wa.width < 8 || wa.height < 8)
            continue;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* prop = nullptr;
        if (XGetWindowProperty(d, kids[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &prop) !=
                Success ||
            !prop)
            continue;
        long owner = count ? static_cast<long>(*reinterpret_cast<unsigned long*>(prop)) : -1;
        XFree(prop);
        if (owner != pid) continue;
        XImage* img = XGetImage(d, kids[i], 0, 0, static_cast<unsigned>(wa.width), static_cast<unsigned>(wa.height),
                                AllPlanes, ZPixmap);
        if (!img) continue;
        unsigned long first = XGetPixel(img, 0, 0);
        for (int y = 0; y < wa.height && !found; y += 2)
            for (int x = 0; x < wa.width && !found; x += 2) found = XGetPixel(img, x, y) != first;
        XDestroyImage(img);
    }
    if (kids) XFree(kids);
    return found;
}

int DummyXError(Display*, XErrorEvent*) { return 0; }

// VmRSS of pid in MiB (0 when gone).
double ProcRssMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kib = 0;
    while (in >> key)
        if (key == "VmRSS:" && in >> kib) break;
    return static_cast<double>(kib) / 1024.0;
}

// Spawn to the first painted window, in seconds; negative on a time-out.
// With idleMiB, also the resident memory 3 s after the window painted.
double StartupOnce(const Player& p, double* idleMiB = nullptr) {
    XServer x = StartXvfb();
    Display* d = XOpenDisplay(x.name().c_str());
    if (!d) {
        StopAndReap(x.pid);
        return -1;
    }
    std::vector<std::string> env = p.env;
    env.push_back("DISPLAY=" + x.name());
    const std::vector<std::string>& argv = p.argv;
    auto t0 = Clock::now();
    pid_t pid = Spawn(argv, env);
    double t = -1;
    while (Since(t0) < 20) {
        if (PaintedWindow(d, pid)) {
            t = Since(t0);
            break;
        }
        usleep(1000);
    }
    if (idleMiB && t >= 0) {
        usleep(3 * 1000 * 1000);
        *idleMiB = ProcRssMiB(pid);
    }
    StopAndReap(pid);
    XCloseDisplay(d);
    StopAndReap(x.pid);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    bool full = false, doStartup = true, doPlayback = true;
    std::string baseline;  // --baseline DIR: another build's bin folder, started alike
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--full") full = true;
        else if (a == "--alsa") g_alsa = true;
        else if (a == "--startup") doPlayback = false;
        else if (a == "--playback") doStartup = false;
        else if (a == "--baseline" && i + 1 < argc) baseline = argv[++i];
        else rounds = std::max(1, std::atoi(argv[i]));
    }
    XSetErrorHandler(DummyXError);
    std::error_code ec;
    g_bin = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
    if (!fs::exists(g_bin + "/quorvex")) {
        std::fprintf(stderr, "run me from the build's bin folder (next to quorvex)\n");
        return 1;
    }
    char tmpl[] = "/tmp/program_bench_XXXXXX";
    g_dir = mkdtemp(tmpl);
    std::string extra;
    for (int i = 0; i < 32; ++i) extra += "pcm.bench_paced_" + std::to_string(i) + " { type qtest }\n";
    quorvex::testing::WriteAlsaTestConfig(g_dir, extra);
    const std::string wav = g_dir + "/music.wav", mp3 = g_dir + "/music.mp3";
    WriteMusicWave(wav, 60);
    if (!RunToEnd({"lame", "--quiet", "-b", "192", wav, mp3}).ok) return 1;
    fs::remove(wav);
    const bool audacious = Have("audacious"), qmmp = Have("qmmp");

    if (doStartup) {
        // Start-up with no file: every program shows its window and waits.
        std::vector<Player> ps;
        ps.push_back(Quorvex(mp3, "default", true, false, false));
        if (!baseline.empty()) {
            ps.push_back(Quorvex(mp3, "default", true, false, false, baseline));
            ps.back().name = "quorvex baseline";
        }
        if (audacious) ps.push_back(Audacious(mp3));
        if (audacious) ps.push_back(Audacious(mp3, true));
        if (qmmp) ps.push_back(Qmmp(mp3));
        for (Player& p : ps) p.argv.resize(p.name == "audacious (Qt UI)" ? 2 : 1);  // no file, no play
        for (int r = 0; r < 2 * rounds + 1; ++r)
            for (Player& p : ps) {
                double t = StartupOnce(p);
                if (t >= 0) p.startup.push_back(t * 1000);
            }
        std::vector<double> idle(ps.size(), 0);
        for (size_t i = 0; i < ps.size(); ++i) StartupOnce(ps[i], &idle[i]);
        std::printf("start-up to the first painted window (Xvfb, no window manager, no file), whole processes,\n"
                    "interleaved, median of %d (min-max); resident memory 3 s after the window painted\n",
                    2 * rounds + 1);
        for (size_t i = 0; i < ps.size(); ++i) {
            const Player& p = ps[i];
            if (p.startup.empty()) {
                std::printf("  %-40s no window within 20 s\n", p.name.c_str());
                continue;
            }
            std::printf("  %-40s %6.1f ms (%.1f-%.1f)  idle %5.1f MiB\n", p.name.substr(0, p.name.find(',')).c_str(),
                        Median(p.startup), *std::min_element(p.startup.begin(), p.startup.end()),
                        *std::max_element(p.startup.begin(), p.startup.end()), idle[i]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (!doPlayback) {
        for (pid_t s : g_servers) StopAndReap(s);
        fs::remove_all(g_dir);
        return 0;
    }

    std::vector<Player> ps;
    ps.push_back(Mpg123(mp3));
    if (audacious) ps.push_back(Audacious(mp3));
    if (audacious) ps.push_back(Audacious(mp3, true));
    if (qmmp) ps.push_back(Qmmp(mp3));
    for (bool display : {true, false})
        for (bool eq : {false, true}) ps.push_back(Quorvex(mp3, "default", display, eq, false));
    ps.push_back(Quorvex(mp3, "slate", true, false, false));
    ps.push_back(Quorvex(mp3, "slate", true, true, false));
    ps.push_back(Quorvex(mp3, "default", true, false, true));
    ps.push_back(Quorvex(mp3, "default", false, false, true));
    if (!baseline.empty()) {
        // The main cases of the other build, in the same rounds.
        for (bool display : {true, false})
            for (bool eq : {false, true}) {
                ps.push_back(Quorvex(mp3, "default", display, eq, false, baseline));
                ps.back().name = "quorvex baseline, display " + std::string(display ? "on" : "off") + ", eq " +
                                 (eq ? "on" : "off");
            }
    }
    if (full) {
        ps.push_back(Quorvex(mp3, "slate", false, false, false));
        ps.push_back(Quorvex(mp3, "slate", false, true, false));
        ps.push_back(Quorvex(mp3, "default", true, true, true));
        ps.push_back(Quorvex(mp3, "default", false, true, true));
        ps.push_back(Quorvex(mp3, "slate", true, false, true));
        ps.push_back(Quorvex(mp3, "slate", false, false, true));
    }
    for (int r = 0; r < rounds; ++r) {
        // Every player on an X server of its own, all started together.
        std::vector<XServer> xs(ps.size());
        std::vector<pid_t> pids, xpids;
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].needsX) xs[i] = StartXvfb();
        auto start = Clock::now();
        for (size_t i = 0; i < ps.size(); ++i) {
            std::vector<std::string> env = ps[i].env;
            if (ps[i].needsX) env.push_back("DISPLAY=" + xs[i].name());
            pids.push_back(Spawn(ps[i].argv, env));
        }
        std::vector<double> x0(ps.size(), 0), x1(ps.size(), 0);
        usleep(5 * 1000 * 1000 - static_cast<useconds_t>(Since(start) * 1e6));
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].needsX) x0[i] = ProcCpu(xs[i].pid);
        auto res = MeasureSteady(pids, start, 5, 55);  // stops the players
        for (size_t i = 0; i < ps.size(); ++i) {
            ps[i].cpu.push_back(res[i].cpuMsPerSecond);
            ps[i].mem.push_back(res[i].peakMiB);
        }
        // The X servers' work over the same window (read just after it).
        for (size_t i = 0; i < ps.size(); ++i) {
            if (!ps[i].needsX) continue;
            ps[i].xcpu.push_back((ProcCpu(xs[i].pid) - x0[i]) / 50.0 * 1000.0);
            StopAndReap(xs[i].pid);
        }
    }
    std::printf("playback of a 60 s MP3 (44.1 kHz stereo, 192 kbit/s) %s, whole processes\n"
                "started together (each with its own %s and X server), CPU over seconds 5-55 (start-up\n"
                "out on every side), median of %d rounds; display on: spectrum bars every 40 ms\n",
                g_alsa ? "into the paced test PCM" : "through a private PulseAudio server per player",
                g_alsa ? "paced device" : "sound server (a null sink, no other client)", rounds);
    std::printf("  %-48s %8s %8s %8s %9s\n", "player", "ms CPU/s", "x mpg123", "+X srv", "peak MiB");
    double peer = Median(ps[0].cpu);
    for (Player& p : ps) {
        double c = Median(p.cpu);
        std::printf("  %-48s %8.2f %8.2f %8s %9.1f\n", p.name.c_str(), c, peer > 0 ? c / peer : 0.0,
                    p.xcpu.empty() ? "-" : std::to_string(Median(p.xcpu)).substr(0, 5).c_str(), Median(p.mem));
    }
    for (pid_t s : g_servers) StopAndReap(s);
    fs::remove_all(g_dir);
    return 0;
}
