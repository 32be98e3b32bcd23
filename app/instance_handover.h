// A later copy of the program hands its command line to the running one
// before it ends: over a local socket (per user and program folder, beside
// the single-instance lock) it sends its current folder and arguments; the
// running copy acts on them as a fresh start would. Messages are small and
// bounded; anything malformed is dropped. Both sides check that the other
// runs as this user (the socket's peer credentials). Plain Unix sockets under
// the event loop's notifiers: the program does not load Qt's network stack
// for it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace quorvex::app {

// One handed-over command line.
struct HandedCommandLine {
    QString folder;  // the current folder of the copy that sent it
    QStringList arguments;
};

// The wire form: "QVX1", a 32-bit big-endian length, then the folder and
// the arguments as a QDataStream. Decode gives nothing for anything else,
// a length over kMaxHandoverBytes included.
inline constexpr int kMaxHandoverBytes = 256 * 1024;
// A connection that has not sent its whole message within this time is
// dropped, and no more than kMaxHandoverPeers are open at once (a new one
// takes the place of the oldest).
inline constexpr int kHandoverIdleMs = 3000;
inline constexpr int kMaxHandoverPeers = 16;
QByteArray EncodeHandover(const HandedCommandLine& line);
// Complete message: the command line. Incomplete (more bytes may come):
// nullopt with *complete false. Malformed: nullopt with *complete true.
std::optional<HandedCommandLine> DecodeHandover(const QByteArray& bytes, bool* complete);

// The running copy's side.
class HandoverServer : public QObject {
    Q_OBJECT
  public:
    explicit HandoverServer(QObject* parent = nullptr);
    ~HandoverServer() override;
    // Listens on socketPath (a stale socket left by a dead copy is
    // replaced: the caller holds the single-instance lock). False when it
    // cannot; the program then simply runs without it.
    bool Listen(const QString& socketPath);
    // Until Open(), received command lines are held back (the program is
    // still starting); Open() hands out the held ones, then each at once.
    void Open();
    // The connections open now.
    int peerCount() const { return static_cast<int>(peers_.size()); }

  signals:
    void received(const quorvex::app::HandedCommandLine& line);

  private:
    struct Peer;
    void Accept();
    void ResumeAccepting();
    void Read(int fd);
    void Drop(int fd);
    void Deliver(const HandedCommandLine& line);

    int fd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* resume_ = nullptr;  // accepting again after the descriptors ran out
    std::map<int, std::unique_ptr<Peer>> peers_;
    quint64 accepted_ = 0;
    bool open_ = false;
    QList<HandedCommandLine> held_;
};

// The later copy's side: sends the command line and waits (up to
// timeoutMs in all) for the running copy to take it. False when no copy
// answered, it did not confirm, or the socket's owner is another user.
bool HandToRunningInstance(const QString& socketPath, const HandedCommandLine& line,
                           int timeoutMs = 3000);

}  // namespace quorvex::app
