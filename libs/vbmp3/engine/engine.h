// The playback engine behind the C calls: one open file, one audio thread,
// and a queued file that follows the open one in the same output stream.
//
// Threads: the C calls come from one controlling thread and take `api_`;
// the audio thread never takes it. Commands reach the audio thread through
// `cmd_` (held only to copy a few fields); the audio thread publishes where
// it is through `pub_` (held only to copy a few fields). Neither is held
// while anyone waits on the device.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analyzer.h"
#include "shaper.h"
#include "source.h"
#include "tags/replay_gain.h"
#include "vbmp3.h"

namespace quorvex::audio {
class Output;
}

namespace vbmp3::engine {

class WaveWriter;

constexpr int kBufferMs = 200;  // device buffer

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum class RunMode { Play, DecodeFast, PlayAndDecode };

// A span of a file in CD frames (1/75 s): from `start`, up to `end` (0 or
// less: to the file's end).
struct Span {
    int32_t start;
    int32_t end;
};

class Engine {
public:
    static Engine& instance();

    int32_t init();
    int32_t freeAll();
    int32_t close();
    int32_t lastError();
    int32_t fileType(const char* path);
    int32_t open(const char* path, InputInfo* info, Span span = Span{0, 0});
    int32_t queueNext(const char* path, InputInfo* info, Span span = Span{0, 0});
    int32_t trackNumber();
    int32_t play();
    int32_t decodeWave(const char* dst, bool aloud);
    int32_t stop();
    int32_t pause();
    int32_t restart();
    int32_t seek(int32_t sec);
    int32_t state(int32_t* sec);
    int32_t setPitch(int32_t percent);
    int32_t setStepPitch(int32_t step, int32_t base);
    int32_t setVbmp3Option(const int32_t* opt);
    int32_t setDecodeOption(const int32_t* opt);
    int32_t setEqualizer(const int32_t* bands);
    int32_t reload();
    int32_t wave(int32_t* left, int32_t* right);
    int32_t spectrum(int32_t* left, int32_t* right);
    int32_t setFftWindow(int32_t index);
    int32_t setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback);

    std::string openPath();
    int64_t audibleMs();

private:
    Engine();
    ~Engine();

    // Files are told apart by a generation number: the open file's and each
    // queued one's.
    struct Published {
        double track = 0;         // audible track frame at `stamp` (of file `gen`)
        double trackWritten = 0;  // track frame at the end of what was written
        int64_t outAudible = 0;   // audible output frame at `stamp`
        int64_t outWritten = 0;
        double speed = 1;         // track frames per output frame
        double stamp = 0;         // monotonic seconds
        int rate = 0;             // output frames per second
        bool moving = false;      // the device clock runs (not paused, not draining out)
        bool overridden = false;  // set by the UI side, not yet answered by the audio thread
        uint64_t seq = 0;         // the last command the audio thread had seen
        uint64_t gen = 0;         // the file heard at outAudible
        int32_t joins = 0;        // joins heard at outAudible since play
        uint64_t pendingGen = 0;  // a joined file written but not yet heard (0 none)
        int64_t joinOut = INT64_MAX;  // its first output frame (INT64_MAX: not yet written)
        double pendingWritten = 0;    // its frames written
        uint64_t aheadGen = 0;    // the queued file the thread holds (joined, or waiting for a reopen)
    };
    struct Commands {
        bool quit = false;
        int64_t seekTo = -1;
        bool reload = false;
        bool paused = false;
        uint64_t shapeGen = 0;
        ShapeConfig shape;
        uint64_t seq = 0;  // bumped by position-changing commands
        uint64_t posted = 0;  // bumped by every command: ends the audio thread's sleep
        uint64_t seekGen = 0;  // the file seekTo refers to
        bool unjoin = false;   // the queue changed after its file was taken
        // The queue: set by the UI side; taken (takenGen) and dropped by the
        // audio thread, which sets `closed` when it passed the end of the
        // current file with nothing to take.
        std::shared_ptr<Source> next;
        uint64_t nextGen = 0;
        uint64_t takenGen = 0;
        bool closed = false;
    };
    // A file opened for playing: the open one or a queued one.
    struct Track {
        uint64_t gen = 0;
        std::string path;
        std::shared_ptr<Source> source;
        Container kind = Container::None;
        int openQuality = 0;
        tags::ReplayGain gain;  // its tags' values
    };

    int32_t fail(int32_t err);  // a caller's slip: said at debug level
    int32_t fail(int32_t err, const char* format, ...)
        __attribute__((format(printf, 3, 4)));  // says why
    void stopThread();
    ShapeConfig shapeFor(RunMode mode) const;
    void sendShape();
    int32_t start(RunMode mode, const std::string& dst);
    void run(std::unique_ptr<quorvex::audio::Output> out, std::unique_ptr<WaveWriter> wav,
             std::shared_ptr<Source> first, uint64_t firstGen);
    // Opens a file as open and queueNext do; 0 with the error set.
    int32_t openTrack(const char* path, InputInfo* info, Track* t, Span span);
    // Makes the queued file the open one once the listener hears it, and
    // forgets queued files the audio thread has dropped.
    void settle();
    // Replaces the queue (t.source null: empties it). False when a file
    // comes too late: the current one's end is written, nothing queued.
    bool setQueue(Track t);
    void forgetQueue();
    // Sets the file's play gain from its tag values and the options.
    void applyGain(Source* source, const tags::ReplayGain& gain) const;
    void publish(const Published& p);
    // UI side: replaces the published position until the audio thread has
    // seen the command that goes out with the returned number.
    uint64_t overridePosition(double track, int64_t outAudible);
    Published published();
    // Track frame of the open file heard now (extrapolated with the clock).
    double trackNow(const Published& p, int64_t* outNow) const;

    std::recursive_mutex api_;  // recursive: other areas may call back in
    bool inited_ = false;
    std::atomic<int32_t> lastError_{0};

    // open file
    std::string path_;
    std::shared_ptr<Source> source_;
    Container kind_ = Container::None;
    int openQuality_ = 0;
    tags::ReplayGain gain_;
    uint64_t curGen_ = 0;
    uint64_t gen_ = 0;
    // queued file; and files the queue replaced while the audio thread had
    // them taken, until it answers (one of them may still be heard)
    Track queued_;
    std::vector<std::pair<Track, uint64_t>> replaced_;  // with the command's seq
    int32_t trackNumber_ = 0;

    // options
    int quality_ = 0;  // 0 full, 1 half, 2 quarter rate
    int32_t vbmp3Option_[4] = {10, 5, 5, 0};
    int32_t decodeOption_[3] = {0, 0, 24000};
    int pitch_ = 100;
    int step_ = 1;
    bool eqOn_ = false;
    std::array<int, kEqBands> eq_{};
    std::atomic<int> fftWindow_{0};
    int gainMode_ = 0;                      // 0 off, 1 track, 2 album
    int gainPreamp_ = 0, gainFallback_ = 0;  // tenths of dB

    // playback
    std::thread thread_;
    RunMode mode_ = RunMode::Play;
    std::atomic<bool> running_{false};   // thread alive and not finished
    std::atomic<bool> ended_{false};     // reached the end by itself
    bool paused_ = false;
    std::mutex cmdMu_;
    std::condition_variable cmdCv_;
    Commands cmd_;
    std::mutex pubMu_;
    Published pub_;
    uint64_t pubMinSeq_ = 0;  // publishes older than this are stale (pubMu_)
    uint64_t seq_ = 0;        // UI side command counter
    std::atomic<double> endTrack_{0};    // where a finished run stopped
    Analyzer analyzer_;
};

}  // namespace vbmp3::engine
