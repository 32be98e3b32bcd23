#include "output.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <cstring>

#include "alsa_output.h"
#include "chosen_output.h"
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

struct OutputOpener {
    static void Mark(Output& out, uint64_t generation) { out.choiceGeneration_ = generation; }
};

namespace {

// The choice of this copy of the library.
struct Choice {
    std::mutex mu;
    std::string id;
    uint64_t generation = 0;
    bool missing = false;  // found missing since last found or chosen
    long fallbacks = 0;
};

Choice& TheChoice() {
    static Choice c;
    return c;
}

// A missing chosen device; counted once until it is found again.
void MarkMissing(uint64_t generation) {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.generation != generation || c.missing) return;
    c.missing = true;
    ++c.fallbacks;
}

void MarkFound(uint64_t generation) {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.generation == generation) c.missing = false;
}

bool NameOf(const std::string& s, size_t from, size_t to, bool (*ok)(char)) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!ok(s[i])) return false;
    return true;
}

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }
bool Word(char ch) {
    return Digit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '-';
}
bool SinkChar(char ch) { return Word(ch) || ch == '.'; }

// "hw:CARD=<id>,DEV=<n>" or "hw:<n>,<n>" after the prefix.
bool CardDevice(const std::string& s, size_t at) {
    const size_t comma = s.find(',', at);
    if (comma == std::string::npos) return false;
    if (s.compare(at, 5, "CARD=") == 0)
        return NameOf(s, at + 5, comma, Word) && s.compare(comma + 1, 4, "DEV=") == 0 &&
               NameOf(s, comma + 5, s.size(), Digit);
    return NameOf(s, at, comma, Digit) && NameOf(s, comma + 1, s.size(), Digit);
}

bool AlsaName(const std::string& s) {
    if (s == "default") return true;
    for (const char* prefix : {"hw:", "plughw:"}) {
        const size_t n = std::strlen(prefix);
        if (s.compare(0, n, prefix) == 0) return CardDevice(s, n);
    }
    return false;
}

void LogOpened(const Output& out) {
    QLOG_INFO("audio", "%s: %d Hz, %d channels, %d bits, %ld frames buffered", out.backend(),
              out.rate(), out.channels(), out.format() == SampleFormat::S32 ? 32 : 16,
              out.bufferFrames());
}

// Opens out; nullptr (with *result and *error set) when it does not open.
std::unique_ptr<Output> Give(std::unique_ptr<Output> out, int rate, int channels, int bufferMs,
                             SampleFormat format, OpenResult* result, std::string* error) {
    OpenResult r = out->open(rate, channels, bufferMs, format);
    if (result) *result = r;
    if (r == OpenResult::Ok) {
        LogOpened(*out);
        return out;
    }
    QLOG_ERROR("audio", "cannot open the sound output (%d Hz, %d channels)%s: %s", rate, channels,
               r == OpenResult::Busy ? ", the device is busy" : "", out->lastError().c_str());
    if (error) *error = out->lastError();
    return nullptr;
}

// The sound server when one answers, else ALSA (forced: that ALSA device).
std::unique_ptr<Output> OpenAutomatic(int rate, int channels, int bufferMs, OpenResult* result,
                                      std::string* error, SampleFormat format, const std::string& forced) {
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
    return Give(std::make_unique<AlsaOutput>(forced), rate, channels, bufferMs, format, result, error);
}

bool Overridden() {
    const char* kind = std::getenv("QUORVEX_OUTPUT");
    return (kind && std::strcmp(kind, "null") == 0) || !ForcedAlsaDevice().empty();
}

}  // namespace

bool SetChosenDevice(const std::string& id) {
    {
        Choice& c = TheChoice();
        std::lock_guard<std::mutex> lock(c.mu);
        if (id != c.id) {
            c.id = id;
            ++c.generation;
            c.missing = false;
        }
    }
    return id.empty() || ParseDeviceId(id, nullptr, nullptr);
}

std::string ChosenDevice() {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> lock(c.mu);
    return c.id;
}

long ChosenDeviceFallbacks() {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> lock(c.mu);
    return c.fallbacks;
}

bool ChoiceChanged(const Output& out) {
    if (Overridden()) return false;
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> lock(c.mu);
    return out.choiceGeneration() != c.generation;
}

bool ParseDeviceId(const std::string& id, std::string* backend, std::string* name) {
    const size_t colon = id.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = id.substr(0, colon), rest = id.substr(colon + 1);
    const bool ok = kind == "pulse" ? NameOf(rest, 0, rest.size(), SinkChar) : kind == "alsa" && AlsaName(rest);
    if (!ok) return false;
    if (backend) *backend = kind;
    if (name) *name = rest;
    return true;
}

std::unique_ptr<Output> OpenOutput(int rate, int channels, int bufferMs, OpenResult* result, std::string* error,
                                   SampleFormat format) {
    const char* kind = std::getenv("QUORVEX_OUTPUT");
    if (kind && std::strcmp(kind, "null") == 0)
        return Give(std::make_unique<NullOutput>(), rate, channels, bufferMs, format, result, error);
    const std::string forced = ForcedAlsaDevice();
    std::string chosen;
    uint64_t generation = 0;
    {
        Choice& c = TheChoice();
        std::lock_guard<std::mutex> lock(c.mu);
        chosen = c.id;
        generation = c.generation;
    }
    std::unique_ptr<Output> out;
    if (!forced.empty() || chosen.empty()) {
        out = OpenAutomatic(rate, channels, bufferMs, result, error, format, forced);
    } else {
        std::string backend, name;
        std::unique_ptr<Output> device;
        if (ParseDeviceId(chosen, &backend, &name)) {
            if (backend == "pulse") device = std::make_unique<PulseOutput>(name);
            else device = std::make_unique<AlsaOutput>(name);
        }
        const OpenResult r = device ? device->open(rate, channels, bufferMs, format) : OpenResult::Failed;
        if (r == OpenResult::Ok) {
            MarkFound(generation);
            LogOpened(*device);
            if (result) *result = r;
            auto replace = [](int rt, int ch, int ms, SampleFormat f) {
                OpenResult ignored;
                return OpenAutomatic(rt, ch, ms, &ignored, nullptr, f, {});
            };
            out = std::make_unique<ChosenOutput>(std::move(device), bufferMs, replace,
                                                 [generation] { MarkMissing(generation); });
        } else if (r == OpenResult::Busy) {
            // There, but in use: the caller tries again later.
            QLOG_ERROR("audio", "the chosen device %s is busy", chosen.c_str());
            if (result) *result = r;
            if (error) *error = device->lastError();
            return nullptr;
        } else {
            QLOG_WARN("audio", "the chosen device %s does not open (%s): using the automatic output",
                      chosen.c_str(), device ? device->lastError().c_str() : "no such device");
            MarkMissing(generation);
            out = OpenAutomatic(rate, channels, bufferMs, result, error, format, {});
        }
    }
    if (out) OutputOpener::Mark(*out, generation);
    return out;
}

}  // namespace quorvex::audio
