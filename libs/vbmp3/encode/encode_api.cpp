// The encoding calls of the C API: WAVE to MP3 on a thread of the library.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "c_guard.h"
#include "encode/mp3_encoder.h"
#include "encode/parallel_encode.h"
#include "encode/wave_source.h"
#include "log.h"
#include "vbmp3.h"

namespace vbmp3::encode {
namespace {

constexpr int kDefaultKbps = 192;
constexpr size_t kBlockFrames = 4608;

struct Job {
    std::mutex mutex;  // guards the members below that the calls touch
    std::unique_ptr<WaveSource> opened;
    std::string openedPath;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<int64_t> done{0};
    int64_t total = 0;
    int rate = 1;

    ~Job() { Join(true); }

    void Join(bool stopFirst) {
        if (stopFirst) stop = true;
        if (thread.joinable()) thread.join();
    }
};

Job& J() {
    static Job job;
    return job;
}

// Source to encoder to file, the file finished and put in place; also when
// stopped early. False when the file is to be dropped.
bool Encode(Job* job, const std::string& path, const EncodeSettings& settings, WaveSource* source,
            Mp3Encoder* encoder, Mp3File* file) {
    int segments = ParallelSegments(source->frames(), source->format().rate);
    if (segments > 1) {
        std::vector<uint8_t> tag;
        ParallelResult r =
            EncodeParallel(path, settings, segments, file, &tag, &job->done, &job->stop);
        if (r != ParallelResult::Fallback) return r == ParallelResult::Done && file->Commit(tag);
        job->done = 0;  // not joinable: one thread after all
    }
    const int channels = source->format().channels;
    std::vector<float> pcm(kBlockFrames * static_cast<size_t>(channels));
    auto drain = [&]() {
        auto& frames = encoder->frames();
        bool good = true;
        while (!frames.empty()) {
            good = file->Write(frames.front()) && good;
            frames.pop_front();
        }
        return good;
    };
    bool good = true;
    while (good && !job->stop) {
        size_t n = source->Read(pcm.data(), kBlockFrames);
        if (n == 0) break;
        good = encoder->Encode(pcm.data(), n) && drain();
        job->done = source->position();
    }
    good = good && encoder->Finish() && drain();
    return good && file->Commit(encoder->LameTag());
}

// What the thread owns.
struct Task {
    std::string path;
    EncodeSettings settings;
    std::unique_ptr<WaveSource> source;
    std::unique_ptr<Mp3Encoder> encoder;
    std::unique_ptr<Mp3File> file;
};

// The thread body. Nothing thrown leaves it (that would end the process):
// the encoding fails instead.
void Run(Job* job, Task* owned) {
    std::unique_ptr<Task> task(owned);
    bool good = false;
    try {
        good = Encode(job, task->path, task->settings, task->source.get(), task->encoder.get(),
                      task->file.get());
    } catch (...) {
    }
    if (!good) {
        QLOG_ERROR("vbmp3", "encoding %s failed", task->path.c_str());
        task->file->Abort();
        job->failed = true;
    }
    job->running = false;
}

}  // namespace
}  // namespace vbmp3::encode

using namespace vbmp3::encode;

extern "C" {

int32_t vbmp3_encodeOpen(const char* src, EncodeInfo* info) {
    return vbmp3::Guard(0, [&]() -> int32_t {
        Job& job = J();
        std::lock_guard<std::mutex> lock(job.mutex);
        job.Join(true);
        job.opened.reset();
        if (!src) return 0;
        auto source = std::make_unique<WaveSource>();
        if (!source->Open(src)) return 0;
        const WaveFormat& f = source->format();
        if (info) {
            info->value[0] = f.rate;
            info->value[1] = f.channels;
            info->value[2] = f.bits;
            info->value[3] = static_cast<int32_t>((source->frames() + f.rate / 2) / f.rate);
        }
        job.opened = std::move(source);
        job.openedPath = src;
        return 1;
    });
}

int32_t vbmp3_encodeStart(const char* dst) {
    return vbmp3::Guard(0, [&]() -> int32_t {
        Job& job = J();
        std::lock_guard<std::mutex> lock(job.mutex);
        if (!dst || !job.opened || job.running) return 0;
        const WaveFormat& f = job.opened->format();
        EncodeSettings settings;
        settings.inRate = f.rate;
        settings.channels = f.channels;
        settings.kbps = kDefaultKbps;
        auto encoder = std::make_unique<Mp3Encoder>();
        if (!encoder->Init(settings, job.opened->frames())) return 0;
        auto file = std::make_unique<Mp3File>();
        if (!file->Create(dst)) return 0;
        job.Join(false);
        job.stop = false;
        job.failed = false;
        job.done = 0;
        job.total = job.opened->frames();
        job.rate = f.rate;
        auto task = std::make_unique<Task>();
        task->path = job.openedPath;
        task->settings = settings;
        task->encoder = std::move(encoder);
        task->file = std::move(file);
        task->source = std::move(job.opened);
        job.running = true;
        try {
            job.thread = std::thread(Run, &job, task.get());
        } catch (...) {  // no thread: the source stays open, the new file goes
            QLOG_ERROR("vbmp3", "encode %s: no thread", dst);
            job.running = false;
            job.opened = std::move(task->source);
            return 0;
        }
        (void)task.release();  // the thread's now
        return 1;
    });
}

int32_t vbmp3_encodeStop(void) {
    return vbmp3::Guard(0, [&]() -> int32_t {
        Job& job = J();
        std::lock_guard<std::mutex> lock(job.mutex);
        bool wasRunning = job.running;
        job.Join(true);
        return wasRunning ? 1 : 0;
    });
}

int32_t vbmp3_getEncodeState(int32_t* pos, int32_t* other) {
    return vbmp3::Guard(0, [&]() -> int32_t {
        Job& job = J();
        std::lock_guard<std::mutex> lock(job.mutex);
        int64_t done = job.done;
        if (pos) *pos = static_cast<int32_t>(done / job.rate);
        if (other)
            *other = job.failed ? -1 : job.total > 0 ? static_cast<int32_t>(done * 100 / job.total) : 0;
        return job.running ? 1 : 0;
    });
}

}  // extern "C"
