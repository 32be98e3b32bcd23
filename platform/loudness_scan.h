// A loudness scan: measures files with the decoder library's analysis and
// writes their ReplayGain tags, on a thread of its own. With albums on,
// files that share the album tag and the folder are measured together and
// get album values too; the others (and every file with albums off) get
// track values only, their album tags left as they were.
//
// The scan's thread calls only the decoder's file calls (getTagText,
// analyzeLoudness, setReplayGain), which touch nothing the player's calls
// use. The object lives on the UI thread: it reports progress and the end
// through its signals there, polled every 50 ms.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/decoder.h"

namespace quorvex::platform {

// The files measured together: one album, or one file alone.
struct LoudnessGroup {
    QStringList paths;
    bool album = false;
};

// Groups the files (each once, in their first order) by album tag and
// folder; a file without an album tag stands alone. `albumOf` gives a
// file's album tag.
std::vector<LoudnessGroup> GroupByAlbum(const QStringList& paths,
                                        const std::function<QString(const QString&)>& albumOf);

class LoudnessScan : public QObject {
    Q_OBJECT
  public:
    LoudnessScan(Decoder& decoder, QStringList paths, bool albums, QObject* parent = nullptr);
    // Cancels a running scan and waits for its thread.
    ~LoudnessScan() override;

    void Start();
    void Cancel() { __atomic_store_n(&cancel_, 1, __ATOMIC_RELAXED); }
    bool Running() const { return thread_.joinable(); }
    // 0..1000 over the whole scan.
    int Progress() const;

  signals:
    void progressed(int permille);
    // written: files whose tags were written; failed: files that could not
    // be measured or written.
    void finished(int written, int failed, bool cancelled);

  private:
    void Run();
    void Poll();

    Decoder& decoder_;
    QStringList paths_;
    bool albums_;
    std::thread thread_;
    QTimer poll_;
    int32_t cancel_ = 0;  // read by the library as a plain int32_t
    int32_t part_ = 0;  // the library's progress through the group measured now
    std::atomic<int> total_{0}, before_{0}, groupSize_{0};  // files: all, done, measured now
    std::atomic<bool> done_{false};
    std::atomic<int> written_{0}, failed_{0};
    std::atomic<bool> cancelled_{false};
};

}  // namespace quorvex::platform
