// A later copy's command line over the local socket: the wire form and
// its bounds, and the two sides talking.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cstring>
#include <future>
#include <thread>

#include "app/instance_handover.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {
namespace {

using app::DecodeHandover;
using app::EncodeHandover;
using app::HandedCommandLine;

TEST(HandoverWireTest, RoundTripAndEveryPrefixWaitsForMore) {
    const HandedCommandLine line{"/home/u/Music", {"a b.mp3", "/m1", "", "日本語.mid"}};
    const QByteArray bytes = EncodeHandover(line);
    bool complete = false;
    const auto back = DecodeHandover(bytes, &complete);
    ASSERT_TRUE(back);
    EXPECT_TRUE(complete);
    EXPECT_EQ(back->folder, line.folder);
    EXPECT_EQ(back->arguments, line.arguments);
    for (int n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(DecodeHandover(bytes.left(n), &complete));
        EXPECT_FALSE(complete) << n;
    }
}

TEST(HandoverWireTest, MalformedMessagesAreDropped) {
    const QByteArray good = EncodeHandover({"/", {"x"}});
    auto header = [](quint32 length) {
        QByteArray h("QVX1");
        char n[4];
        qToBigEndian(length, n);
        return h + QByteArray(n, 4);
    };
    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        out << QString("/") << qint32(0x7fffffff);
    }
    QByteArray shortString;
    {
        QDataStream out(&shortString, QIODevice::WriteOnly);
        out << QString("/") << qint32(1) << quint32(1000);  // a string of 1000 bytes, none there
    }
    const QByteArray cases[] = {
        "XVQ1\0\0\0\0",                                 // not ours
        "Q" "\xff",                                     // not ours, short
        good + "x",                                     // trailing bytes
        header(app::kMaxHandoverBytes + 1),             // over the bound
        header(0xffffffffu),                            // length wraps nothing
        header(hugeCount.size()) + hugeCount,           // absurd argument count
        header(shortString.size()) + shortString,       // a string longer than the body
    };
    for (const QByteArray& bytes : cases) {
        bool complete = false;
        EXPECT_FALSE(DecodeHandover(bytes, &complete)) << bytes.toHex().toStdString();
        EXPECT_TRUE(complete) << bytes.toHex().toStdString();
    }
}

TEST(HandoverSocketTest, HeldUntilOpenThenDeliveredAndConfirmed) {
    TestApp();
    QTemporaryDir dir;
    const QString socket = dir.path() + "/q.socket";
    // A socket file left by a copy that died is replaced.
    { QFile stale(socket); ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); }
    app::HandoverServer server;
    ASSERT_TRUE(server.Listen(socket));
    QList<HandedCommandLine> got;
    QObject::connect(&server, &app::HandoverServer::received,
                     [&got](const HandedCommandLine& l) { got << l; });

    auto send = [&socket](HandedCommandLine line) {
        return std::async(std::launch::async, [socket, line] {
            return app::HandToRunningInstance(socket, line, 5000);
        });
    };
    auto runUntil = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    auto first = send({"/a", {"one.mp3", "/p"}});
    runUntil([&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(got.isEmpty());  // still starting: held back
    server.Open();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].folder, "/a");
    EXPECT_EQ(got[0].arguments, QStringList({"one.mp3", "/p"}));

    auto second = send({"/b", {}});
    runUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].folder, "/b");
    runUntil([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(second.get());
}

TEST(HandoverSocketTest, AFloodIsCutOffAndNothingIsDelivered) {
    TestApp();
    QTemporaryDir dir;
    const QString path = dir.path() + "/q.socket";
    app::HandoverServer server;
    ASSERT_TRUE(server.Listen(path));
    server.Open();
    int delivered = 0;
    QObject::connect(&server, &app::HandoverServer::received, [&delivered] { ++delivered; });
    // A sender that claims a small message and then keeps writing.
    auto flood = std::async(std::launch::async, [path] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1L;
        QByteArray bytes = app::EncodeHandover({"/", {"x"}});
        bytes += QByteArray(64 * 1024, 'x');
        long sent = 0;
        for (int i = 0; i < 64; ++i) {  // 4 MiB at most
            const ssize_t n = ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) break;  // the server hung up
            sent += n;
        }
        ::close(fd);
        return sent;
    });
    QDeadlineTimer deadline(10000);
    while (flood.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(flood.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_LT(flood.get(), 4L * 1024 * 1024) << "the server kept reading";
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

// A connection to path that sends nothing; -1 when it cannot connect.
int IdleConnection(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs the event loop, waiting for events, for ms.
void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool HandOverWhileServing(const QString& path) {
    auto sent = std::async(std::launch::async,
                           [path] { return app::HandToRunningInstance(path, {"/", {"x"}}, 5000); });
    while (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return sent.get();
}

// Connections that send nothing are capped and dropped after a while; a
// real hand-over still gets through beside them.
TEST(HandoverSocketTest, IdleConnectionsAreCappedAndDropped) {
    TestApp();
    QTemporaryDir dir;
    const QString path = dir.path() + "/q.socket";
    app::HandoverServer server;
    ASSERT_TRUE(server.Listen(path));
    server.Open();
    std::vector<int> idle;
    for (int i = 0; i < 3 * app::kMaxHandoverPeers; ++i) {
        idle.push_back(IdleConnection(path));
        ASSERT_GE(idle.back(), 0);
        QCoreApplication::processEvents();
    }
    RunEventsFor(200);
    EXPECT_LE(server.peerCount(), app::kMaxHandoverPeers);
    EXPECT_TRUE(HandOverWhileServing(path));
    RunEventsFor(app::kHandoverIdleMs + 1000);
    EXPECT_EQ(server.peerCount(), 0);
    // The server hung up on every idle one.
    for (int fd : idle) {
        char c;
        EXPECT_EQ(::recv(fd, &c, 1, MSG_DONTWAIT), 0);
        ::close(fd);
    }
}

int HighestOpenDescriptor() {
    int highest = 2;
    DIR* d = ::opendir("/proc/self/fd");
    while (dirent* e = d ? ::readdir(d) : nullptr) highest = std::max(highest, std::atoi(e->d_name));
    if (d) ::closedir(d);
    return highest;
}

// With the descriptors used up, the waiting connections neither spin the
// event loop nor stay unanswered once descriptors are free again.
TEST(HandoverSocketTest, RunningOutOfDescriptorsDoesNotSpin) {
    TestApp();
    QTemporaryDir dir;
    const QString path = dir.path() + "/q.socket";
    app::HandoverServer server;
    ASSERT_TRUE(server.Listen(path));
    server.Open();
    // Served once with descriptors to spare. This also fills the sanitizer's
    // type cache, whose first look at an object needs a pipe of its own.
    ASSERT_TRUE(HandOverWhileServing(path));
    // The clients live in another process, with descriptors of its own. It
    // dies with the test and holds none of the test's output.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        for (int i = 0; i < 6; ++i) (void)IdleConnection(path);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 3);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    RunEventsFor(1500);
    ::getrusage(RUSAGE_THREAD, &after);
    ::setrlimit(RLIMIT_NOFILE, &old);
    const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                       (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                       (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
    EXPECT_LT(cpu, 0.75) << "the accept notifier spun";
    RunEventsFor(1000);
    EXPECT_EQ(server.peerCount(), 6);  // all taken once descriptors were free
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(HandOverWhileServing(path));
}

// Another local user reaches neither side: its connections are dropped
// unread, and nothing is sent to a socket it listens on.
TEST(HandoverSocketTest, AnotherUsersPeerIsRefusedOnBothSides) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TestApp();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.path() + "/q.socket";
    app::HandoverServer server;
    ASSERT_TRUE(server.Listen(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    server.Open();
    int delivered = 0;
    QObject::connect(&server, &app::HandoverServer::received, [&delivered] { ++delivered; });
    const pid_t child = fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        _exit(app::HandToRunningInstance(path, {"/", {"/t"}}, 2000) ? 1 : 0);
    }
    int status = -1;
    while (::waitpid(child, &status, WNOHANG) == 0) RunEventsFor(50);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(delivered, 0);

    // A listener of another user under the name we would use.
    const QString theirs = dir.path() + "/theirs.socket";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t listener = fork();
    if (listener == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, QFile::encodeName(theirs).constData(), sizeof a.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) _exit(2);
        ::chmod(a.sun_path, 0777);
        (void)!::write(ready[1], "x", 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[64];
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
        _exit(n == 0 ? 0 : 1);  // the victim hung up without a byte
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_FALSE(app::HandToRunningInstance(theirs, {"/home/me", {"secret.mp3"}}, 2000));
    ASSERT_EQ(::waitpid(listener, &status, 0), listener);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(HandoverSocketTest, NobodyListeningEndsInTime) {
    QTemporaryDir dir;
    EXPECT_FALSE(app::HandToRunningInstance(dir.path() + "/none.socket", {"/", {"x"}}, 300));
}

}  // namespace
}  // namespace quorvex::testing
