#include "app/instance_handover.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QVariant>
#include <QtEndian>

namespace quorvex::app {

namespace {

constexpr char kMagic[] = "QVX1";
constexpr int kHeader = 8;  // magic and length
constexpr char kTaken = '1';
constexpr int kMaxArguments = 1024;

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

HandoverServer::HandoverServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandoverServer::Accept);
}

bool HandoverServer::Listen(const QString& socketPath) {
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void HandoverServer::Open() {
    open_ = true;
    const QList<HandedCommandLine> held = std::move(held_);
    held_.clear();
    for (const HandedCommandLine& line : held) emit received(line);
}

void HandoverServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void HandoverServer::Read(QLocalSocket* socket) {
    QByteArray bytes = socket->property("handover").toByteArray();
    bytes += socket->readAll();
    bool complete = false;
    const std::optional<HandedCommandLine> line = DecodeHandover(bytes, &complete);
    if (!complete) {
        socket->setProperty("handover", bytes);
        return;
    }
    socket->setProperty("handover", QVariant());
    if (line) {
        socket->write(&kTaken, 1);
        socket->flush();
    }
    socket->disconnectFromServer();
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
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may be starting still: its socket comes moments
    // after its lock.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    socket.write(EncodeHandover(line));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    char answer = 0;
    socket.read(&answer, 1);
    return answer == kTaken;
}

}  // namespace quorvex::app
