#include "app/instance_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>

namespace quorvex::app {

namespace {

constexpr char kMagic[] = "QVX1";
constexpr int kHeader = 8;  // magic and length
constexpr char kTaken = '1';
constexpr int kMaxArguments = 1024;

// The socket address of a path; false when the path does not fit.
bool AddressOf(const QString& path, sockaddr_un* address) {
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// True when the process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           size == sizeof cred && cred.uid == ::getuid();
}

// Waits for fd to become ready for events until the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int r = poll(&p, 1, left < 0 ? 0 : static_cast<int>(left));
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace

QByteArray EncodeHandover(const HandedCommandLine& line) {
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << line.folder << line.arguments;
    }
    QByteArray bytes(kMagic, 4);
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), length);
    bytes.append(length, 4);
    return bytes + body;
}

std::optional<HandedCommandLine> DecodeHandover(const QByteArray& bytes, bool* complete) {
    *complete = true;
    const int known = static_cast<int>(std::min<qsizetype>(bytes.size(), 4));
    if (bytes.left(known) != QByteArray(kMagic, known)) return std::nullopt;
    if (bytes.size() < kHeader) {
        *complete = false;
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 4);
    if (length > static_cast<quint32>(kMaxHandoverBytes)) return std::nullopt;
    if (bytes.size() < kHeader + static_cast<qsizetype>(length)) {
        *complete = false;
        return std::nullopt;
    }
    if (bytes.size() > kHeader + static_cast<qsizetype>(length)) return std::nullopt;
    const QByteArray body = bytes.mid(kHeader);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    HandedCommandLine line;
    // The list's count comes first: refuse an absurd one before reading.
    in >> line.folder;
    qint32 count = -1;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > kMaxArguments) return std::nullopt;
    for (qint32 i = 0; i < count; ++i) {
        QString argument;
        in >> argument;
        if (in.status() != QDataStream::Ok) return std::nullopt;
        line.arguments << argument;
    }
    if (!in.atEnd()) return std::nullopt;
    return line;
}

struct HandoverServer::Peer {
    QSocketNotifier* notifier = nullptr;
    QTimer* idle = nullptr;
    quint64 serial = 0;  // the order of acceptance
    QByteArray bytes;
};

HandoverServer::HandoverServer(QObject* parent) : QObject(parent) {}

HandoverServer::~HandoverServer() {
    while (!peers_.empty()) Drop(peers_.begin()->first);
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
        QFile::remove(path_);
    }
}

bool HandoverServer::Listen(const QString& socketPath) {
    sockaddr_un address;
    if (fd_ >= 0 || !AddressOf(socketPath, &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(address.sun_path);  // left by a copy that died: the lock is ours
    // Only the user may connect, wherever the socket lies.
    const mode_t mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = socketPath;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HandoverServer::Accept);
    return true;
}

void HandoverServer::Open() {
    open_ = true;
    const QList<HandedCommandLine> held = std::move(held_);
    held_.clear();
    for (const HandedCommandLine& line : held) emit received(line);
}

void HandoverServer::Accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors (or worse): the waiting connection stays
            // queued and the notifier would fire at once again. Wait a while.
            notifier_->setEnabled(false);
            if (!resume_) {
                resume_ = new QTimer(this);
                resume_->setSingleShot(true);
                connect(resume_, &QTimer::timeout, this, &HandoverServer::ResumeAccepting);
            }
            resume_->start(500);
            return;
        }
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        if (static_cast<int>(peers_.size()) >= kMaxHandoverPeers) {
            auto oldest = peers_.begin();
            for (auto it = peers_.begin(); it != peers_.end(); ++it)
                if (it->second->serial < oldest->second->serial) oldest = it;
            Drop(oldest->first);
        }
        auto peer = std::make_unique<Peer>();
        peer->serial = ++accepted_;
        peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        peer->idle = new QTimer(this);
        peer->idle->setSingleShot(true);
        connect(peer->idle, &QTimer::timeout, this, [this, fd] { Drop(fd); });
        peer->idle->start(kHandoverIdleMs);
        peers_[fd] = std::move(peer);
    }
}

void HandoverServer::ResumeAccepting() {
    if (fd_ < 0) return;
    notifier_->setEnabled(true);
    Accept();
}

void HandoverServer::Drop(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    it->second->notifier->setEnabled(false);
    it->second->notifier->deleteLater();
    it->second->idle->stop();
    it->second->idle->deleteLater();
    peers_.erase(it);
    ::close(fd);
}

void HandoverServer::Read(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    Peer& peer = *it->second;
    char buffer[4096];
    bool ended = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            peer.bytes.append(buffer, static_cast<int>(n));
            if (peer.bytes.size() > kHeader + kMaxHandoverBytes) break;  // Decode refuses it
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    bool complete = false;
    const std::optional<HandedCommandLine> line = DecodeHandover(peer.bytes, &complete);
    if (!complete && !ended) return;  // more to come
    if (line) (void)::send(fd, &kTaken, 1, MSG_NOSIGNAL);
    Drop(fd);
    if (line) Deliver(*line);
}

void HandoverServer::Deliver(const HandedCommandLine& line) {
    if (!open_) {
        held_ << line;
        return;
    }
    emit received(line);
}

bool HandToRunningInstance(const QString& socketPath, const HandedCommandLine& line,
                           int timeoutMs) {
    sockaddr_un address;
    if (!AddressOf(socketPath, &address)) return false;
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray message = EncodeHandover(line);
    // The running copy may be starting still: its socket comes moments
    // after its lock.
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (PeerIsThisUser(fd)) break;
            ::close(fd);  // another user's socket: nothing is sent to it
            return false;
        }
        ::close(fd);
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    bool taken = false;
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent,
                                 static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   WaitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            break;
        }
    }
    if (sent == message.size()) {
        char answer = 0;
        while (WaitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, &answer, 1, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            taken = n == 1 && answer == kTaken;
            break;
        }
    }
    ::close(fd);
    return taken;
}

}  // namespace quorvex::app
