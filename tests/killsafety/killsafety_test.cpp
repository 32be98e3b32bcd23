// Kill-safety of every write of a user's file: a helper process performs the
// write through the program's code and is killed with SIGKILL at random
// moments (and at a few fixed ones). After each kill the file must be the
// original byte for byte or wholly the new content an unkilled run writes,
// never truncated or mixed; a file left beside it must be one the program
// ignores. Both the original and the new content must read back through the
// program's readers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "player/player.h"
#include "playlist/folder_browser.h"
#include "playlist/playable.h"
#include "playlist/playlists.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"
#include "tags/rename.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/playlist/fake_player.h"
#include "tests/spine/test_app.h"
#include "vbmp3.h"

extern char** environ;

namespace quorvex::killsafety {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 300;        // per kind, spread over the workers
constexpr int kCreateKills = 100;  // more for a kind that may also create its file
constexpr int kWorkers = 4;        // helpers killed side by side, each in its own folder

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v);
    Put16(s, v >> 16);
}

// A 16-bit stereo PCM WAVE of two tones.
std::string ToneWave(double seconds, double hz) {
    const int rate = 44100;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::string w = "RIFF";
    Put32(w, 36 + frames * 4);
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 2);
    Put32(w, rate);
    Put32(w, rate * 4);
    Put16(w, 4);
    Put16(w, 16);
    w += "data";
    Put32(w, frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        Put16(w, static_cast<uint16_t>(static_cast<int16_t>(9000 * std::sin(2 * M_PI * hz * t))));
        Put16(w, static_cast<uint16_t>(
                     static_cast<int16_t>(9000 * std::sin(2 * M_PI * hz * 1.5 * t))));
    }
    return w;
}

// An MP3 encoded by the lame command, with an ID3v2 tag.
std::string LameMp3(const std::string& folder, double seconds, double hz) {
    const std::string wav = folder + "/lame-in.wav", mp3 = folder + "/lame-out.mp3";
    WriteFile(wav, ToneWave(seconds, hz));
    const std::string cmd = "lame --quiet -b 192 --tt 'Old title' --ta 'Old artist' --add-id3v2 '" +
                            wav + "' '" + mp3 + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::string bytes = ReadFile(mp3).value_or("");
    fs::remove(wav);
    fs::remove(mp3);
    return bytes;
}

// A helper started with its stdout on a pipe.
struct Helper {
    pid_t pid = -1;
    int out = -1;

    bool Start(const std::vector<std::string>& args) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, p[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int r = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(p[1]);
        out = p[0];
        if (r != 0) {
            ::close(out);
            pid = -1;
            return false;
        }
        return true;
    }
    // The next line the helper writes ("" when it ends without one).
    std::string Line() {
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Waits for the helper; its wait status.
    int Wait() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(out);
        return status;
    }
};

// A reader check of a file's content as the program would read it at start.
using ReadCheck = std::function<void(const std::string& path, bool isNew)>;

struct Kind {
    const char* name;
    const char* helper;
    const char* file;    // the file written, in each worker's folder
    const char* source;  // a file the write reads, in a shared folder ("" none)
    // Fills the source folder; the original content of the file.
    std::function<std::string(const std::string& sources)> prepare;
    // True for writes into a folder of the user's music, where a file left
    // beside the target must be one the folder browser and the adds skip;
    // false for the program folder, whose files are read by name only.
    bool musicFolder;
    // Whether the writer's new file has a name while it is written (so a
    // kill during the write leaves it behind); QSaveFile writes an unnamed
    // file and names it only once it is complete.
    bool namedWhileWritten;
    // Whether the write also makes a new file where none was (the first
    // settings or list file, a new playlist or output file).
    bool mayCreate;
    ReadCheck check;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Whether the program passes over a file of this name in a music folder:
// hidden, or neither listed by the folder browser nor taken by an add.
bool IgnoredInMusicFolder(const QString& name) {
    if (name.startsWith('.')) return true;
    const QStringList pattern = QString::fromLatin1(playlist::kFile1Pattern).split(';');
    return !QDir::match(pattern, name) && !playlist::IsPlayableByName(name) &&
           !playlist::IsPlaylistEntry(name);
}

struct Tally {
    std::atomic<int> runs{0}, killed{0}, finished{0}, original{0}, replaced{0}, leftBeside{0};
    std::mutex mutex;
    std::vector<std::string> faults;
    std::vector<std::string> leftNames;
    void Fault(const std::string& f) {
        std::lock_guard<std::mutex> lock(mutex);
        faults.push_back(f);
    }
};

class KillSafety : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        testing::TestApp();
        ASSERT_TRUE(dir.isValid());
        sources = dir.path().toStdString() + "/sources";
        fs::create_directories(sources);
        for (int w = 0; w < kWorkers; ++w) fs::create_directories(Folder(w));
    }
    std::string Folder(int w) const { return dir.path().toStdString() + "/w" + std::to_string(w); }
    std::vector<std::string> Args(const Kind& k, int w) const {
        std::vector<std::string> a = {k.helper, k.name, Folder(w) + "/" + k.file};
        if (*k.source) a.push_back(sources + "/" + k.source);
        return a;
    }
    // Everything in the worker's folder but the target, removed.
    std::vector<std::string> TakeLeftovers(const Kind& k, int w) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder(w))) {
            const std::string name = e.path().filename().string();
            if (name == k.file) continue;
            names.push_back(name);
            fs::remove_all(e.path());
        }
        return names;
    }

    // The file as a run starts from: the original, or none.
    static void Restore(const std::string& path, const std::optional<std::string>& bytes) {
        if (bytes) {
            WriteFile(path, *bytes);
        } else {
            fs::remove(path);
        }
    }
    void Exercise(const Kind& k, const std::optional<std::string>& original, int kills);

    QTemporaryDir dir;
    std::string sources;
};

// Runs the write unkilled three times from the original (no file when
// absent) and expects the same new content each time; then kills it `kills`
// times and checks what is left after each kill: the file as it was
// (or still no file) or wholly the new content.
void KillSafety::Exercise(const Kind& k, const std::optional<std::string>& original, int kills) {
    const std::string target0 = Folder(0) + "/" + k.file;
    std::optional<std::string> written;
    std::vector<long long> times;
    for (int i = 0; i < 3; ++i) {
        Restore(target0, original);
        Helper h;
        ASSERT_TRUE(h.Start(Args(k, 0)));
        const std::string ready = h.Line(), done = h.Line();
        const int status = h.Wait();
        ASSERT_EQ(ready, "R");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << done;
        long long us = 0;
        int ok = 0;
        ASSERT_EQ(std::sscanf(done.c_str(), "D %lld %d", &us, &ok), 2) << done;
        times.push_back(us);
        const std::optional<std::string> now = ReadFile(target0);
        ASSERT_TRUE(now.has_value());
        if (i == 0) written = now;
        ASSERT_EQ(now->size(), written->size());
        ASSERT_TRUE(*now == *written) << "an unkilled write is not repeatable";
        EXPECT_TRUE(TakeLeftovers(k, 0).empty());
    }
    ASSERT_NE(written, original);
    if (original) {
        for (const bool isNew : {false, true}) {
            SCOPED_TRACE(isNew ? "reading the new file" : "reading the original");
            Restore(target0, isNew ? written : original);
            k.check(target0, isNew);
        }
    }
    std::sort(times.begin(), times.end());
    const long long writeUs = times[1];  // the median: the first run may be a cold one

    // Per worker: every 20th run is killed as soon as it is started, the
    // next as soon as its write begins, the next when the write should just
    // be ending; the rest at a random moment up to half as long again as
    // the write takes.
    Tally t;
    auto worker = [&](int w) {
        std::mt19937 random(0x5eed + w);
        std::uniform_int_distribution<long long> spread(0, writeUs * 3 / 2);
        const std::string target = Folder(w) + "/" + k.file;
        for (int i = 0; i < kills / kWorkers; ++i) {
            Restore(target, original);
            Helper h;
            if (!h.Start(Args(k, w))) {
                t.Fault("cannot start the helper");
                return;
            }
            long long delay = -1;
            if (i % 20 != 0) {
                if (h.Line() != "R") {
                    t.Fault("the helper ended before its write began");
                    h.Wait();
                    return;
                }
                delay = i % 20 == 1 ? 0 : i % 20 == 2 ? writeUs : spread(random);
                if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
            }
            ::kill(h.pid, SIGKILL);
            const int status = h.Wait();
            ++t.runs;
            if (WIFSIGNALED(status)) {
                ++t.killed;
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                ++t.finished;
            } else {
                t.Fault("the write failed, status " + std::to_string(status));
            }
            const std::optional<std::string> now = ReadFile(target);
            const std::string at = " (worker " + std::to_string(w) + ", run " + std::to_string(i) +
                                   ", kill after " + std::to_string(delay) + " us)";
            if (now == original) {
                ++t.original;
            } else if (now == written) {
                ++t.replaced;
            } else if (!now) {
                t.Fault("the file is gone" + at);
            } else {
                t.Fault("the file holds " + std::to_string(now->size()) + " bytes, neither the " +
                        (original ? std::to_string(original->size()) : "none") +
                        " of the original nor the " + std::to_string(written->size()) + " written" +
                        at);
            }
            const std::vector<std::string> left = TakeLeftovers(k, w);
            if (!left.empty()) ++t.leftBeside;
            for (const std::string& name : left) {
                std::lock_guard<std::mutex> lock(t.mutex);
                if (t.leftNames.size() < 3) t.leftNames.push_back(name);
                if (k.musicFolder && !IgnoredInMusicFolder(QString::fromStdString(name))) {
                    t.faults.push_back("left beside it, and not ignored: " + name + at);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) threads.emplace_back(worker, w);
    for (std::thread& th : threads) th.join();

    std::string names;
    for (const std::string& n : t.leftNames) names += " " + n;
    std::printf(
        "[ %s%s ] write %lld us; %d runs: %d killed, %d finished first; as before %d, "
        "replaced %d; a new file left beside it %d times%s%s\n",
        k.name, original ? "" : ", no file before", writeUs, t.runs.load(), t.killed.load(),
        t.finished.load(), t.original.load(), t.replaced.load(), t.leftBeside.load(),
        names.empty() ? "" : ", e.g.", names.c_str());
    for (size_t i = 0; i < t.faults.size() && i < 10; ++i) ADD_FAILURE() << t.faults[i];
    EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " faults";
    EXPECT_EQ(t.runs.load(), kills / kWorkers * kWorkers);
    // The kills reached into the writes, not only before or after them.
    if (k.namedWhileWritten) {
        EXPECT_GT(t.leftBeside.load(), 0);
    }
}

TEST_P(KillSafety, LeavesTheOriginalOrTheWholeNewFile) {
    const Kind& k = GetParam();
    const std::string original = k.prepare(sources);
    ASSERT_FALSE(original.empty());
    {
        SCOPED_TRACE("replacing a file");
        Exercise(k, original, kKills);
    }
    if (k.mayCreate && !HasFatalFailure()) {
        SCOPED_TRACE("creating the file");
        Exercise(k, std::nullopt, kCreateKills);
    }
}

// ---- the kinds ----

std::string Mp3Fixture(const std::string& sources) { return LameMp3(sources, 20, 440); }

// An RMP file made from the MP3 by the library, its INFO title changed so
// that converting back also rewrites the tags.
std::string RmpFixture(const std::string& sources) {
    const std::string path = sources + "/made.rmp";
    WriteFile(path, Mp3Fixture(sources));
    if (vbmp3_changeRmp(path.c_str()) == 0) return {};
    SiInfo si{};
    std::strcpy(si.field[0], "RMP title");
    if (vbmp3_setListInfoExVB(path.c_str(), &si) == 0) return {};
    std::string bytes = ReadFile(path).value_or("");
    fs::remove(path);
    return bytes;
}

std::string TagTitle(const std::string& path) {
    TagInfo tag{};
    vbmp3_getFileInfo(path.c_str(), &tag, nullptr);
    return std::string(tag.title, strnlen(tag.title, sizeof tag.title));
}

void CheckTag(const std::string& path, bool isNew) {
    EXPECT_GE(vbmp3_getFileType(path.c_str()), 0);
    EXPECT_EQ(TagTitle(path), isNew ? "書き換えたタイトル" : "Old title");
}

void CheckSi(const std::string& path, bool isNew) {
    SiInfo si{};
    ASSERT_NE(vbmp3_getListInfoExVB(path.c_str(), &si), 0);
    EXPECT_STREQ(si.field[16], isNew ? "情報 16" : "");
    EXPECT_GE(vbmp3_getFileType(path.c_str()), 0);
}

void CheckRmp(const std::string& path, bool isNew) {
    const int32_t type = vbmp3_getFileType(path.c_str());
    ASSERT_GE(type, 0);
    EXPECT_EQ((type & VBMP3_FT_RMP) != 0, isNew);
}

void CheckMp3(const std::string& path, bool isNew) {
    const int32_t type = vbmp3_getFileType(path.c_str());
    ASSERT_GE(type, 0);
    EXPECT_EQ((type & VBMP3_FT_RMP) != 0, !isNew);
    EXPECT_EQ(TagTitle(path), "RMP title");
}

void CheckWave(const std::string& path, bool isNew) {
    const int32_t type = vbmp3_getFileType(path.c_str());
    ASSERT_GE(type, 0);
    EXPECT_NE(type & VBMP3_FT_PCM, 0);
    // The old file is 2 s long; the decoded one the MP3's 20 s.
    const std::string bytes = ReadFile(path).value_or("");
    EXPECT_NEAR(static_cast<double>(bytes.size()) / (44100 * 4), isNew ? 20 : 2, 0.2);
}

void CheckEncode(const std::string& path, bool isNew) {
    MpegInfo info{};
    ASSERT_EQ(vbmp3_getFileInfo(path.c_str(), nullptr, &info), 1);
    // Audio frames: 3 s of the source, or the old file's 1 s.
    EXPECT_NEAR(info.value[12], isNew ? 3 * 44100 / 1152 : 44100 / 1152, 3);
}

// Reads the settings file as the program does at start.
struct SettingsRead {
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player{decoder, mci, view, options};
    explicit SettingsRead(const std::string& path) {
        settings::InstallOptionHandlers(player);
        settings::ReadSettings(player, QString::fromStdString(path));
    }
};

std::string IniFixture(const std::string&) {
    std::string ini =
        "[Main]\r\nX=1500\r\nY=3000\r\nPlayMode=1\r\nFileName=/music/old.mp3\r\n"
        "[Option]\r\nCurDir=/music/old/\r\nVolume=3\r\n";
    // Keys of no section the program knows stay as they are.
    ini += "[Kept]\r\n";
    for (int i = 0; i < 1000; ++i)
        ini += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    return ini;
}

void CheckIni(const std::string& path, bool isNew) {
    SettingsRead r(path);
    EXPECT_EQ(r.player.state().PlayMode, isNew ? 2 : 1);
    EXPECT_EQ(r.player.state().CurrentFile,
              isNew ? QString::fromUtf8("/music/新しい曲.mp3") : QStringLiteral("/music/old.mp3"));
    EXPECT_EQ(r.player.shared().CurDir, isNew ? "/music/new/" : "/music/old/");
    EXPECT_EQ(r.view.position, isNew ? QPoint(120, 340) : QPoint(100, 200));
    EXPECT_EQ(platform::IniReadString(QString::fromStdString(path), "Kept", "Key999", "-"),
              "value 999");
}

std::string OldRows(const char* marker, int count) {
    std::string s = std::string(marker) + "\r\n";
    for (int i = 0; i < count; ++i) s += "/music/old/" + std::to_string(i) + ".mp3\r\n";
    return s;
}

std::string ListFixture(const std::string&) {
    return OldRows("#ListA", 600) + OldRows("#ListB", 300) + OldRows("#ListC", 100);
}

void CheckList(const std::string& path, bool isNew) {
    playlist::testing::FakePlayer p;
    playlist::Playlists lists;
    lists.setPort(p.port());
    ASSERT_TRUE(lists.ReadListFile(QString::fromStdString(path)));
    const int added = isNew ? 100 : 0;  // 300 rows added over the three lists
    EXPECT_EQ(lists.rowCount(0), 600 + added);
    EXPECT_EQ(lists.rowCount(1), 300 + added);
    EXPECT_EQ(lists.rowCount(2), 100 + added);
    EXPECT_EQ(lists.list(0).path(0), "/music/old/0.mp3");
    if (isNew) {
        EXPECT_EQ(lists.list(2).path(199), QString::fromUtf8("/music/新しい/track0299.mp3"));
    }
}

std::string PlaylistFixture(const std::string&) {
    std::string s;
    for (int i = 0; i < 500; ++i) s += "/music/old/" + std::to_string(i) + ".mp3\r\n";
    return s;
}

void CheckPlaylist(const std::string& path, bool isNew) {
    playlist::testing::FakePlayer p;
    playlist::Playlists lists;
    lists.setPort(p.port());
    const QString file = QString::fromStdString(path);
    lists.LoadPlaylistFile(QFileInfo(file).path() + "/", QFileInfo(file).fileName(), 1);
    EXPECT_EQ(lists.rowCount(1), isNew ? 300 : 500);
    EXPECT_EQ(lists.list(1).path(0), isNew ? QString::fromUtf8("/music/新しい/track0000.mp3")
                                           : QStringLiteral("/music/old/0.mp3"));
}

const Kind kKinds[] = {
    {"tag", KILLSAFETY_MEDIA_HELPER, "song.mp3", "", Mp3Fixture, true, true, false, CheckTag},
    {"si", KILLSAFETY_MEDIA_HELPER, "song.rmp", "", RmpFixture, true, true, false, CheckSi},
    {"rmp", KILLSAFETY_MEDIA_HELPER, "song.mp3", "", Mp3Fixture, true, true, false, CheckRmp},
    {"mp3", KILLSAFETY_MEDIA_HELPER, "song.rmp", "", RmpFixture, true, true, false, CheckMp3},
    {"ini", KILLSAFETY_QT_HELPER, "Quorvex.ini", "", IniFixture, false, false, true, CheckIni},
    {"list", KILLSAFETY_QT_HELPER, "Quorvex.m3u", "", ListFixture, false, false, true, CheckList},
    {"playlist", KILLSAFETY_QT_HELPER, "saved.m3u", "", PlaylistFixture, true, false, true,
     CheckPlaylist},
    {"wave", KILLSAFETY_MEDIA_HELPER, "decoded.wav", "song.mp3",
     [](const std::string& sources) {
         WriteFile(sources + "/song.mp3", Mp3Fixture(sources));
         return ToneWave(2, 330);
     },
     true, true, true, CheckWave},
    {"encode", KILLSAFETY_MEDIA_HELPER, "encoded.mp3", "source.wav",
     [](const std::string& sources) {
         WriteFile(sources + "/source.wav", ToneWave(3, 440));
         return LameMp3(sources, 1, 330);
     },
     true, true, true, CheckEncode},
    {"gogo", KILLSAFETY_MEDIA_HELPER, "encoded.mp3", "source.wav",
     [](const std::string& sources) {
         WriteFile(sources + "/source.wav", ToneWave(3, 440));
         return LameMp3(sources, 1, 330);
     },
     true, true, true, CheckEncode},
};

// The tag editor's rename, killed at random moments: the file is whole
// under its old name or its new one (both names of one file between the
// link and the unlink of the fallback), never lost, never another file.
TEST(KillSafetyRename, LeavesTheFileWholeUnderOneOfItsNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string from = dir.path().toStdString() + "/曲.mp3";
    const std::string to = dir.path().toStdString() + "/アーティスト - タイトル.mp3";
    const std::string bytes = LameMp3(dir.path().toStdString(), 1, 440);
    ASSERT_FALSE(bytes.empty());
    std::mt19937 random(20261218);
    int renamed = 0, kept = 0;
    for (int i = 0; i < kKills; ++i) {
        fs::remove(to);
        WriteFile(from, bytes);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            usleep(static_cast<useconds_t>(i % 3 == 0 ? 0 : 50));
            _exit(quorvex::tags::RenameNoReplace(from.c_str(), to.c_str()) == 0 ? 0 : 1);
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 400)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::optional<std::string> atFrom = ReadFile(from), atTo = ReadFile(to);
        ASSERT_TRUE(atFrom || atTo) << "kill " << i << ": the file is gone";
        if (atFrom) {
            EXPECT_EQ(*atFrom, bytes) << "kill " << i;
        }
        if (atTo) {
            EXPECT_EQ(*atTo, bytes) << "kill " << i;
        }
        (atTo ? renamed : kept) += 1;
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(dir.path().toStdString())) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "曲.mp3" || name == "アーティスト - タイトル.mp3") << name;
            ++entries;
        }
        EXPECT_LE(entries, 2u);
    }
    std::printf("rename: %d kills, %d left under the old name, %d renamed\n", kKills, kept, renamed);
}

INSTANTIATE_TEST_SUITE_P(Writes, KillSafety, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex::killsafety
