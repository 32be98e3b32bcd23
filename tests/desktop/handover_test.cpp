// A later copy's command line over the local socket: the wire form and
// its bounds, and the two sides talking.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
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

TEST(HandoverSocketTest, NobodyListeningEndsInTime) {
    QTemporaryDir dir;
    EXPECT_FALSE(app::HandToRunningInstance(dir.path() + "/none.socket", {"/", {"x"}}, 300));
}

}  // namespace
}  // namespace quorvex::testing
