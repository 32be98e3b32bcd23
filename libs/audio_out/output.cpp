#include "output.h"

#include <cstdlib>
#include <cstring>

#include "alsa_output.h"
#include "log.h"
#include "pulse_output.h"

namespace quorvex::audio {

namespace {

// Swallows everything at once; nothing is ever queued.
class NullOutput final : public Output {
public:
    using Output::open;
    OpenResult open(int rate, int channels, int bufferMs, SampleFormat format) override {
        if (rate <= 0 || channels <= 0 || bufferMs <= 0) return OpenResult::Failed;
        rate_ = rate;
        channels_ = channels;
        format_ = format;
        bufferFrames_ = static_cast<long>(rate) * bufferMs / 1000;
        open_ = true;
        return OpenResult::Ok;
    }
    void close() override {
        open_ = false;
        bufferFrames_ = 0;
    }
    bool isOpen() const override { return open_; }
    long delayFrames() override { return 0; }
    void drop() override {}
    bool drain(int) override { return true; }
    void setPaused(bool) override {}
    bool canPause() const override { return true; }
    const char* backend() const override { return "null"; }

protected:
    long writeFrames(const void*, long frames, int) override { return open_ ? std::max(frames, 0L) : -1; }

private:
    bool open_ = false;
};

}  // namespace

bool Output::write(const int16_t* samples, long frames) {
    while (frames > 0) {
        long n = writeSome(samples, frames, 100);
        if (n < 0) return false;
        samples += n * channels_;
        frames -= n;
    }
    return true;
}

std::string ForcedAlsaDevice() {
    const char* env = std::getenv("QUORVEX_ALSA_DEVICE");
    return env ? env : "";
}

namespace {

void LogOpened(const Output& out) {
    QLOG_INFO("audio", "%s: %d Hz, %d channels, %d bits, %ld frames buffered", out.backend(),
              out.rate(), out.channels(), out.format() == SampleFormat::S32 ? 32 : 16,
              out.bufferFrames());
}

}  // namespace

std::unique_ptr<Output> OpenOutput(int rate, int channels, int bufferMs, OpenResult* result, std::string* error,
                                   SampleFormat format) {
    auto give = [&](std::unique_ptr<Output> out) -> std::unique_ptr<Output> {
        OpenResult r = out->open(rate, channels, bufferMs, format);
        if (result) *result = r;
        if (r == OpenResult::Ok) {
            LogOpened(*out);
            return out;
        }
        QLOG_ERROR("audio", "cannot open the sound output (%d Hz, %d channels)%s: %s", rate,
                   channels, r == OpenResult::Busy ? ", the device is busy" : "",
                   out->lastError().c_str());
        if (error) *error = out->lastError();
        return nullptr;
    };
    const char* kind = std::getenv("QUORVEX_OUTPUT");
    if (kind && std::strcmp(kind, "null") == 0) return give(std::make_unique<NullOutput>());
    const std::string forced = ForcedAlsaDevice();
    if (forced.empty()) {
        auto pulse = std::make_unique<PulseOutput>();
        if (pulse->open(rate, channels, bufferMs, format) == OpenResult::Ok) {
            if (result) *result = OpenResult::Ok;
            LogOpened(*pulse);
            return pulse;
        }
        // No server, or it refused the stream: ALSA's default device.
        if (pulse->serverAbsent())
            QLOG_DEBUG("audio", "no sound server (%s), using ALSA", pulse->lastError().c_str());
        else
            QLOG_WARN("audio", "the sound server refused the stream (%s), using ALSA",
                      pulse->lastError().c_str());
    }
    return give(std::make_unique<AlsaOutput>(forced));
}

}  // namespace quorvex::audio
