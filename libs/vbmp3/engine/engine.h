// The playback engine behind the C calls: one open file, one audio thread.
//
// Threads: the C calls come from one controlling thread and take `api_`;
// the audio thread never takes it. Commands reach the audio thread through
// `cmd_` (held only to copy a few fields); the audio thread publishes where
// it is through `pub_` (held only to copy a few fields). Neither is held
// while anyone waits on the device.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "analyzer.h"
#include "shaper.h"
#include "source.h"
#include "vbmp3.h"

namespace quorvex::audio {
class Output;
}

namespace vbmp3::engine {

class WaveWriter;

enum class RunMode { Play, DecodeFast, PlayAndDecode };

class Engine {
public:
    static Engine& instance();

    int32_t init();
    int32_t freeAll();
    int32_t close();
    int32_t lastError();
    int32_t fileType(const char* path);
    int32_t open(const char* path, InputInfo* info);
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

    std::string openPath();
    int64_t audibleMs();

private:
    Engine();
    ~Engine();

    struct Published {
        double track = 0;         // audible track frame at `stamp`
        double trackWritten = 0;  // track frame at the end of what was written
        int64_t outAudible = 0;   // audible output frame at `stamp`
        int64_t outWritten = 0;
        double speed = 1;         // track frames per output frame
        double stamp = 0;         // monotonic seconds
        bool moving = false;      // the device clock runs (not paused, not draining out)
        uint64_t seq = 0;         // the last command the audio thread had seen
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
    };

    int32_t fail(int32_t err);  // a caller's slip: said at debug level
    int32_t fail(int32_t err, const char* format, ...)
        __attribute__((format(printf, 3, 4)));  // says why
    void stopThread();
    ShapeConfig shapeFor(RunMode mode) const;
    void sendShape();
    int32_t start(RunMode mode, const std::string& dst);
    void run(std::unique_ptr<quorvex::audio::Output> out, std::unique_ptr<WaveWriter> wav, RunMode mode);
    void publish(const Published& p);
    // UI side: replaces the published position until the audio thread has
    // seen the command that goes out with the returned number.
    uint64_t overridePosition(double track, int64_t outAudible);
    Published published();
    double trackNow(const Published& p, int64_t* outNow) const;

    std::recursive_mutex api_;  // recursive: other areas may call back in
    bool inited_ = false;
    std::atomic<int32_t> lastError_{0};

    // open file
    std::string path_;
    std::unique_ptr<Source> source_;
    Container kind_ = Container::None;
    int openQuality_ = 0;

    // options
    int quality_ = 0;  // 0 full, 1 half, 2 quarter rate
    int32_t vbmp3Option_[4] = {10, 5, 5, 0};
    int32_t decodeOption_[3] = {0, 0, 24000};
    int pitch_ = 100;
    int step_ = 1;
    bool eqOn_ = false;
    std::array<int, kEqBands> eq_{};
    std::atomic<int> fftWindow_{0};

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
