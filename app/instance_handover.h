// A later copy of the program hands its command line to the running one
// before it ends: over a local socket (per user and program folder, beside
// the single-instance lock) it sends its current folder and arguments; the
// running copy acts on them as a fresh start would. Messages are small and
// bounded; anything malformed is dropped. Plain Unix sockets under the event
// loop's notifiers: the program does not load Qt's network stack for it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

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

  signals:
    void received(const quorvex::app::HandedCommandLine& line);

  private:
    struct Peer;
    void Accept();
    void Read(int fd);
    void Drop(int fd);
    void Deliver(const HandedCommandLine& line);

    int fd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    std::map<int, std::unique_ptr<Peer>> peers_;
    bool open_ = false;
    QList<HandedCommandLine> held_;
};

// The later copy's side: sends the command line and waits (up to
// timeoutMs in all) for the running copy to take it. False when no copy
// answered or it did not confirm.
bool HandToRunningInstance(const QString& socketPath, const HandedCommandLine& line,
                           int timeoutMs = 3000);

}  // namespace quorvex::app
