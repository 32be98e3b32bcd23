// libgogo: the frame-by-frame encoder over LAME (see gogo.h).
#include "gogo.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c_guard.h"
#include "encode/mp3_encoder.h"
#include "encode/wave_source.h"
#include "log.h"

namespace {

using vbmp3::encode::EncodeSettings;
using vbmp3::encode::IsMpegRate;
using vbmp3::encode::Mp3Encoder;
using vbmp3::encode::Mp3File;
using vbmp3::encode::WaveSource;

enum class Phase { Idle, Setup, Encoding, Finished, Failed };

struct Items {
    std::string input, output;
    int mode = 2;
    int kbps = 128;
    int outRate = 0;  // 0: from the source
    int vbr = -1;
};

struct Coder {
    std::mutex mutex;
    Phase phase = Phase::Idle;
    Items items;
    std::unique_ptr<WaveSource> source;
    std::unique_ptr<Mp3Encoder> encoder;
    std::unique_ptr<Mp3File> file;
    int64_t fed = 0;        // source frames given to the encoder
    int64_t framesOut = 0;  // audio frames written
    bool tagWritten = false;
    std::vector<float> pcm;

    void Release() {
        file.reset();  // an uncommitted output is removed
        encoder.reset();
        source.reset();
        fed = framesOut = 0;
        tagWritten = false;
    }
};

Coder& C() {
    static Coder c;
    return c;
}

int LameMode(int item) {
    // Item values 0 stereo, 1 dual channel, 2 joint stereo, 3 mono.
    static const int kLame[] = {0 /*STEREO*/, 2 /*DUAL_CHANNEL*/, 1 /*JOINT_STEREO*/, 3 /*MONO*/};
    return kLame[item];
}

// Gives the encoder input until two frames wait or the input is over; then
// the encoder is finished. False on an encoder error.
bool Fill(Coder& c) {
    const int64_t total = c.source->frames();
    const size_t block = 1152;
    const size_t channels = static_cast<size_t>(c.source->format().channels);
    while (c.encoder->frames().size() < 2 && c.fed < total) {
        size_t want = static_cast<size_t>(std::min<int64_t>(block, total - c.fed));
        c.pcm.assign(want * channels, 0.0f);
        // A source that ends early (shortened meanwhile) is filled with silence
        // so that the frame count announced stays true.
        c.source->Read(c.pcm.data(), want);
        if (!c.encoder->Encode(c.pcm.data(), want)) return false;
        c.fed += static_cast<int64_t>(want);
        if (c.fed == total && !c.encoder->Finish()) return false;
    }
    return true;
}

int32_t Fail(Coder& c, int32_t result) {
    QLOG_ERROR("gogo", "encoding %s to %s failed (%d)", c.items.input.c_str(),
               c.items.output.c_str(), result);
    c.Release();
    c.phase = Phase::Failed;
    return result;
}

// What a call that throws leaves: the state as it was; nothing open (as a
// refused configuration); or the encoding ended, nothing open.
enum class OnThrow { Keep, Release, End };

// Runs a call's body under the coder's lock. Nothing thrown (no memory)
// leaves the C interface: the call returns `failed`.
template <typename F>
int32_t Call(int32_t failed, OnThrow onThrow, F&& body) {
    return vbmp3::Guard(failed, [&] {
        Coder& c = C();
        std::lock_guard<std::mutex> lock(c.mutex);
        try {
            return body(c);
        } catch (...) {
            QLOG_ERROR("gogo", "out of memory");
            if (onThrow == OnThrow::End) return Fail(c, failed);
            if (onThrow == OnThrow::Release) c.Release();
            return failed;
        }
    });
}

}  // namespace

extern "C" {

int32_t MPGE_initializeWorkVB(void) {
    return Call(MPGE_ERR_STATE, OnThrow::End, [&](Coder& c) -> int32_t {
        c.Release();
        c.items = Items();
        c.phase = Phase::Setup;
        return MPGE_OK;
    });
}

int32_t MPGE_setConfigureVB(int32_t item, int32_t value, const char* text) {
    return Call(MPGE_ERR_ITEM, OnThrow::Keep, [&](Coder& c) -> int32_t {
        if (c.phase != Phase::Setup) return MPGE_ERR_STATE;
        Items& it = c.items;
        switch (item) {
            case MPGE_ITEM_INPUT:
            case MPGE_ITEM_OUTPUT:
                if (!text || !*text) return MPGE_ERR_ITEM;
                (item == MPGE_ITEM_INPUT ? it.input : it.output) = text;
                return MPGE_OK;
            case MPGE_ITEM_MODE:
                if (value < 0 || value > 3) return MPGE_ERR_ITEM;
                it.mode = value;
                return MPGE_OK;
            case MPGE_ITEM_BITRATE:
                if (value < 8 || value > 320) return MPGE_ERR_ITEM;
                it.kbps = value;
                return MPGE_OK;
            case MPGE_ITEM_OUTFREQ:
                if (!IsMpegRate(value)) return MPGE_ERR_ITEM;
                it.outRate = value;
                return MPGE_OK;
            case MPGE_ITEM_VBR:
                if (value < -1 || value > 9) return MPGE_ERR_ITEM;
                it.vbr = value;
                return MPGE_OK;
            default:
                return MPGE_ERR_ITEM;
        }
    });
}

int32_t MPGE_detectConfigureVB(void) {
    return Call(MPGE_ERR_ENCODER, OnThrow::Release, [&](Coder& c) -> int32_t {
        if (c.phase != Phase::Setup || c.items.input.empty() || c.items.output.empty())
            return MPGE_ERR_STATE;
        c.Release();
        c.source = std::make_unique<WaveSource>();
        if (!c.source->Open(c.items.input)) {
            c.Release();
            return MPGE_ERR_SOURCE;
        }
        const auto& f = c.source->format();
        EncodeSettings s;
        s.inRate = f.rate;
        s.channels = f.channels;
        s.outRate = c.items.outRate ? c.items.outRate : vbmp3::encode::MpegRateFor(f.rate);
        s.mode = LameMode(c.items.mode);
        s.kbps = c.items.kbps;
        s.vbrQuality = c.items.vbr;
        c.encoder = std::make_unique<Mp3Encoder>();
        if (!c.encoder->Init(s, c.source->frames())) {
            c.Release();
            return MPGE_ERR_ENCODER;
        }
        c.file = std::make_unique<Mp3File>();
        if (!c.file->Create(c.items.output)) {
            c.Release();
            return MPGE_ERR_DEST;
        }
        c.items.outRate = s.outRate;
        c.phase = Phase::Encoding;
        return MPGE_OK;
    });
}

int32_t MPGE_getConfigureVB(int32_t item, int32_t* value) {
    return Call(MPGE_ERR_STATE, OnThrow::Keep, [&](Coder& c) -> int32_t {
        if (!value) return MPGE_ERR_ITEM;
        if (c.phase == Phase::Idle) return MPGE_ERR_STATE;
        switch (item) {
            case MPGE_ITEM_FRAMES:
                if (!c.encoder) return MPGE_ERR_STATE;
                *value = static_cast<int32_t>(c.encoder->expectedFrames());
                return MPGE_OK;
            case MPGE_ITEM_MODE:
                *value = c.items.mode;
                return MPGE_OK;
            case MPGE_ITEM_BITRATE:
                *value = c.items.kbps;
                return MPGE_OK;
            case MPGE_ITEM_OUTFREQ:
                *value = c.items.outRate;
                return MPGE_OK;
            case MPGE_ITEM_VBR:
                *value = c.items.vbr;
                return MPGE_OK;
            default:
                return MPGE_ERR_ITEM;
        }
    });
}

int32_t MPGE_processFrameVB(void) {
    return Call(MPGE_ERR_ENCODER, OnThrow::End, [&](Coder& c) -> int32_t {
        if (c.phase == Phase::Finished) return MPGE_FINISHED;
        if (c.phase != Phase::Encoding) return MPGE_ERR_STATE;
        if (!Fill(c)) return Fail(c, MPGE_ERR_ENCODER);
        auto& frames = c.encoder->frames();
        if (!c.tagWritten && !frames.empty()) {  // the LAME/Xing frame goes out with the first
            if (!c.file->Write(frames.front())) return Fail(c, MPGE_ERR_WRITE);
            frames.pop_front();
            c.tagWritten = true;
            if (!Fill(c)) return Fail(c, MPGE_ERR_ENCODER);
        }
        if (!frames.empty()) {
            if (!c.file->Write(frames.front())) return Fail(c, MPGE_ERR_WRITE);
            frames.pop_front();
            ++c.framesOut;
        }
        if (!frames.empty() || c.fed < c.source->frames()) return MPGE_OK;
        if (!c.file->Commit(c.encoder->LameTag())) return Fail(c, MPGE_ERR_WRITE);
        c.Release();
        c.phase = Phase::Finished;
        return MPGE_FINISHED;
    });
}

int32_t MPGE_closeCoderVB(void) {
    return Call(MPGE_ERR_WRITE, OnThrow::End, [&](Coder& c) -> int32_t {
        if (c.phase != Phase::Encoding) return MPGE_OK;
        bool good = true;
        if (c.fed < c.source->frames()) good = c.encoder->Finish();
        auto& frames = c.encoder->frames();
        while (good && !frames.empty()) {
            good = c.file->Write(frames.front());
            frames.pop_front();
        }
        good = good && c.file->Commit(c.encoder->LameTag());
        c.Release();
        c.phase = good ? Phase::Finished : Phase::Failed;
        return good ? MPGE_OK : MPGE_ERR_WRITE;
    });
}

int32_t MPGE_endCoderVB(void) {
    return Call(MPGE_OK, OnThrow::End, [&](Coder& c) -> int32_t {
        c.Release();
        c.phase = Phase::Idle;
        return MPGE_OK;
    });
}

int32_t MPGE_getUnitStatesVB(int32_t* states) {
    if (!states) return MPGE_ERR_ITEM;
    int32_t s = 0;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("mmx")) s |= MPGE_UNIT_MMX;
    if (__builtin_cpu_supports("sse")) s |= MPGE_UNIT_SSE;
    if (__builtin_cpu_supports("sse2")) s |= MPGE_UNIT_SSE2;
#endif
    *states = s;
    return MPGE_OK;
}

}  // extern "C"
